#include "app/providers/data_providers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <set>
#include <utility>

#include "app/core/log/app_logger.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/models/session_block.h"
#include "app/platform/backend/backend_client.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/service_providers.h"
#include "app/services/auth/supabase_service.h"
#include "app/services/categories/effective_categories.h"
#include "app/services/sessions/chart_data_helper.h"
#include "app/services/sessions/sessions_dated_on.h"
#include "app/services/sessions/url_domain.h"
#include "app/services/tasks/record_range_view.h"
#include "app/services/tasks/task_service.h"
#include "app/store/app_repository.h"
#include "app/store/category_hour_sums.h"

namespace tovra {

namespace data_providers {

namespace {
constexpr int kRecentHistoryDays = 14;

std::string isoDate(int year, int month, int day, const char* yearFormat) {
  char text[32];
  std::snprintf(text, sizeof text, yearFormat, year, month, day);
  return text;
}
}  // namespace

std::string dayKey(const DateTime& time) {
  const CivilFields f = time.fields();
  return isoDate(f.year, f.month, f.day, "%04d-%02d-%02d");
}

bool startsOnDay(const models::AppSession& session, const CivilFields& day) {
  const CivilFields start = models::toNominalLocal(session.startTime).fields();
  return start.day == day.day && start.month == day.month && start.year == day.year;
}

std::vector<models::AppSession> sessionsOfToday(std::vector<models::AppSession> sessions, const DateTime& now) {
  const CivilFields today = now.toLocal().fields();
  std::erase_if(sessions, [&](const models::AppSession& s) { return !startsOnDay(s, today); });
  // The store gives them oldest first: with strictly rising starts, turning them around is the order;
  // equal starts need the stable sort to keep their store order.
  auto newerFirst = [](const models::AppSession& a, const models::AppSession& b) { return b.startTime < a.startTime; };
  auto notRising = [](const models::AppSession& a, const models::AppSession& b) { return !(a.startTime < b.startTime); };
  if (std::adjacent_find(sessions.begin(), sessions.end(), notRising) == sessions.end())
    std::reverse(sessions.begin(), sessions.end());
  else
    std::stable_sort(sessions.begin(), sessions.end(), newerFirst);
  return sessions;
}

std::vector<models::AppSession> recentHistoricalSessions(std::vector<models::AppSession> sessions, const DateTime& now) {
  const DateTime today = now.toLocal().startOfLocalDay();
  // Calendar days, not 14 × 24 hours: across a clock change that would take in an hour of the day before.
  const DateTime from = today.addDays(-kRecentHistoryDays);
  std::erase_if(sessions, [&](const models::AppSession& s) {
    const DateTime start = models::toNominalLocal(s.startTime);
    return start < from || start >= today;
  });
  return sessions;
}

WeeklyStats weeklyStats(const std::vector<models::AppSession>& sessions, const CategoryMap& effective, const DateTime& now) {
  const DateTime today = now.toLocal().startOfLocalDay();
  WeeklyStats stats;
  for (int n = 6; n >= 0; --n) {
    // Calendar days, not multiples of 24 hours: across a clock change those would name the wrong days.
    const DateTime day = today.addDays(-n);
    const CivilFields date = day.fields();
    double weighted = 0;
    double total = 0;
    for (const auto& session : sessions) {
      if (!startsOnDay(session, date)) continue;
      const std::int64_t seconds = session.durationSeconds.value_or(0);
      if (seconds == 0) continue;
      const models::Category* category = session.category.get();
      if (category && category->id) {
        if (const models::Category* replaced = effective.find(*category->id)) category = replaced;
      }
      double weight = 0;
      if (!category) {
        weight = 0.5;
      } else if (category->isFocusCategory) {
        weight = 1;
      } else if (category->isWorkCategory) {
        weight = 0.5;
      }
      weighted += weight * static_cast<double>(seconds);
      total += static_cast<double>(seconds);
    }
    stats.emplace_back(day, total == 0 ? 0.0 : 100.0 * weighted / total);
  }
  return stats;
}

std::vector<std::string> uniqueApps(const std::vector<models::AppSession>& sessions) {
  std::set<std::string> names;
  for (const auto& session : sessions) names.insert(session.appName);
  return {names.begin(), names.end()};
}

std::vector<std::string> uniqueDomains(const std::vector<models::AppSession>& sessions) {
  std::set<std::string> domains;
  for (const auto& session : sessions) {
    auto domain = extractUrlDomain(session.appName, session.windowTitle.value_or(""));
    if (domain && !domain->empty()) domains.insert(*domain);
  }
  return {domains.begin(), domains.end()};
}

std::string aiInsightsDate(const DateTime& date) {
  const CivilFields f = date.fields();
  return isoDate(f.year, f.month, f.day, "%d-%02d-%02d");
}

DateRange localDayOf(const DateTime& date) {
  const CivilFields f = date.fields();
  const DateTime midnight = DateTime::local(f.year, f.month, f.day);
  // The next local midnight: a day with a clock change is 23 or 25 hours long, and where the clocks
  // jump at midnight the day starts at 01:00 while the next still starts at 00:00.
  return DateRange{midnight, midnight.startOfNextLocalDay()};
}

}  // namespace data_providers

namespace {

// Every row of a record type, from the local store.
template <class R>
FutureProvider<std::vector<R>> localTable(const char* name) {
  return FutureProvider<std::vector<R>>(
      [](Ref ref) -> Task<std::vector<R>> {
        ref.watch(dashboardRefreshProvider);
        std::shared_ptr<AppRepository> repository = ref.watch(appRepositoryProvider);
        co_return co_await repository->get<R>(ReadPolicy::localOnly);
      },
      {.name = name});
}

Task<std::vector<models::AppSession>> localSessions(std::shared_ptr<AppRepository> repository) {
  co_return co_await repository->get<models::AppSession>(ReadPolicy::localOnly);
}

// The sessions whose start reads, on its own clock, from `from` up to before `to` (local midnights).
Task<std::vector<models::AppSession>> localSessionsStarting(std::shared_ptr<AppRepository> repository, DateTime from,
                                                            DateTime to) {
  RecordQuery query;
  query.withinTime({.field = "startTime", .from = from, .to = to, .compare = TimeCondition::Compare::wallClock});
  co_return co_await repository->get<models::AppSession>(std::move(query), ReadPolicy::localOnly);
}

using SessionDaysView = RecordRangeView<models::AppSession>;

// The days of sessions read last, for as long as the repository lives: a pull of the dashboard reads
// today again right after the day's rebuild, mostly with nothing written in between. Two days: today
// and, around midnight, yesterday.
const Provider<std::shared_ptr<SessionDaysView>> sessionDaysViewProvider(
    [](Ref& ref) {
      ref.watch(appRepositoryProvider);
      return std::make_shared<SessionDaysView>(2);
    },
    {.name = "sessionDaysViewProvider"});

// The finished writes that can change a session as read: its own and those of the records it shows
// (a deleted category or project is taken off its sessions).
std::uint64_t sessionWrites(const AppRepository& repository) {
  return repository.finishedWrites(models::RecordType::AppSession) +
         repository.finishedWrites(models::RecordType::Category) + repository.finishedWrites(models::RecordType::Project);
}

Task<std::vector<models::AppSession>> localSessionsDatedOn(std::shared_ptr<AppRepository> repository,
                                                           std::shared_ptr<SessionDaysView> view, DateTime day) {
  const DateTime from = day.startOfLocalDay();
  const DateTime to = from.startOfNextLocalDay();
  // A closed database fails the read below as it always did, never answered from memory.
  if (!repository->localDatabase().isClosed()) {
    std::optional<std::vector<models::AppSession>> kept = view->find(from, to, sessionWrites(*repository));
    if (kept) co_return std::move(*kept);
  }
  const std::uint64_t writesBeforeRead = sessionWrites(*repository);
  std::vector<models::AppSession> sessions =
      co_await repository->get<models::AppSession>(sessionsDatedOn(day), ReadPolicy::localOnly);
  view->keep(from, to, writesBeforeRead, sessions);
  co_return sessions;
}

}  // namespace

const FutureProvider<std::vector<models::AppSession>> todaySessionsProvider(
    [](Ref ref) -> Task<std::vector<models::AppSession>> {
      ref.watch(dashboardRefreshProvider);
      std::shared_ptr<AppRepository> repository = ref.watch(appRepositoryProvider);
      std::shared_ptr<SessionDaysView> view = ref.watch(sessionDaysViewProvider);
      const DateTime now = DateTime::now();
      auto sessions = co_await localSessionsDatedOn(std::move(repository), std::move(view), now.toLocal());
      co_return data_providers::sessionsOfToday(std::move(sessions), now);
    },
    {.name = "todaySessionsProvider"});

const FutureProvider<std::vector<models::AppSession>> recentHistoricalSessionsProvider(
    [](Ref ref) -> Task<std::vector<models::AppSession>> {
      ref.watch(dashboardRefreshProvider);
      std::shared_ptr<AppRepository> repository = ref.watch(appRepositoryProvider);
      const DateTime now = DateTime::now();
      const DateTime today = now.toLocal().startOfLocalDay();
      auto sessions = co_await localSessionsStarting(std::move(repository), today.addDays(-data_providers::kRecentHistoryDays), today);
      co_return data_providers::recentHistoricalSessions(std::move(sessions), now);
    },
    {.name = "recentHistoricalSessionsProvider"});

const FutureProvider<WeeklyStats> weeklyStatsProvider(
    [](Ref ref) -> Task<WeeklyStats> {
      ref.watch(dashboardRefreshProvider);
      std::shared_ptr<AppRepository> repository = ref.watch(appRepositoryProvider);
      Task<CategoryMap> effective = ref.watch(effectiveCategoriesProvider.future());
      CategoryMap categories = co_await std::move(effective);
      const DateTime now = DateTime::now();
      const DateTime today = now.toLocal().startOfLocalDay();
      auto sessions = co_await localSessionsStarting(std::move(repository), today.addDays(-6), today.addDays(1));
      co_return data_providers::weeklyStats(sessions, categories, now);
    },
    {.name = "weeklyStatsProvider"});

const FutureProvider<std::vector<models::DailySummary>> dailySummariesProvider(
    [](Ref ref) -> Task<std::vector<models::DailySummary>> {
      ref.watch(dashboardRefreshProvider);
      std::shared_ptr<AppRepository> repository = ref.watch(appRepositoryProvider);
      auto summaries = co_await repository->get<models::DailySummary>(ReadPolicy::localOnly);
      std::stable_sort(summaries.begin(), summaries.end(),
                       [](const models::DailySummary& a, const models::DailySummary& b) { return a.date < b.date; });
      co_return summaries;
    },
    {.name = "dailySummariesProvider"});

const FutureProvider<std::vector<models::Category>> categoriesProvider = localTable<models::Category>("categoriesProvider");
const FutureProvider<std::vector<models::UserCategorySetting>> userCategorySettingsProvider =
    localTable<models::UserCategorySetting>("userCategorySettingsProvider");

const FutureProvider<CategoryMap> effectiveCategoriesProvider(
    [](Ref ref) -> Task<CategoryMap> {
      Task<std::vector<models::Category>> categories = ref.watch(categoriesProvider.future());
      Task<std::vector<models::UserCategorySetting>> settings = ref.watch(userCategorySettingsProvider.future());
      auto categoryList = co_await std::move(categories);
      auto settingList = co_await std::move(settings);
      co_return resolveEffectiveCategories(categoryList, settingList);
    },
    {.name = "effectiveCategoriesProvider"});

const FutureProvider<std::vector<models::TrackingRule>> trackingRulesProvider =
    localTable<models::TrackingRule>("trackingRulesProvider");
const FutureProvider<std::vector<models::Project>> projectsProvider = localTable<models::Project>("projectsProvider");
const FutureProvider<std::vector<models::ProjectAssignmentRule>> projectAssignmentRulesProvider =
    localTable<models::ProjectAssignmentRule>("projectAssignmentRulesProvider");

const FutureProvider<std::vector<std::string>> uniqueAppsProvider(
    [](Ref ref) -> Task<std::vector<std::string>> {
      ref.watch(dashboardRefreshProvider);
      std::shared_ptr<AppRepository> repository = ref.watch(appRepositoryProvider);
      auto sessions = co_await localSessions(std::move(repository));
      co_return data_providers::uniqueApps(sessions);
    },
    {.name = "uniqueAppsProvider"});

const FutureProvider<std::vector<std::string>> uniqueDomainsProvider(
    [](Ref ref) -> Task<std::vector<std::string>> {
      ref.watch(dashboardRefreshProvider);
      std::shared_ptr<AppRepository> repository = ref.watch(appRepositoryProvider);
      auto sessions = co_await localSessions(std::move(repository));
      co_return data_providers::uniqueDomains(sessions);
    },
    {.name = "uniqueDomainsProvider"});

const FutureProviderFamily<YearActivity, int> yearActivityProvider(
    [](Ref ref, int year) -> Task<YearActivity> {
      ref.watch(dashboardRefreshProvider);
      std::shared_ptr<AppRepository> repository = ref.watch(appRepositoryProvider);
      // A year of blocks is summed by hour in SQL on the database thread: only the sums come back. The
      // window runs from the local year's first midnight up to the next year's.
      auto read = [year](LocalRecordStore& store) {
        const TimeCondition window{.field = "hour", .from = DateTime::local(year, 1, 1), .to = DateTime::local(year + 1, 1, 1)};
        return ChartDataHelper::dailyTotals(sumCategoryHours(store, window));
      };
      co_return co_await repository->localDatabase().read(std::move(read));
    },
    {.name = "yearActivityProvider"});

const FutureProviderFamily<AiInsights, DateTime> aiInsightsProvider(
    [](Ref ref, DateTime date) -> Task<AiInsights> {
      ref.watch(dashboardRefreshProvider);
      std::shared_ptr<SupabaseService> account = ref.watch(supabaseServiceProvider);
      try {
        auto user = account->currentUser();
        if (!user) co_return std::nullopt;
        auto query = account->client().from("ai_insights");
        query.select("eod_summary, productivity_insights")
            .eq("user_id", user->id)
            .eq("date", data_providers::aiInsightsDate(date))
            .order("created_at", true);  // a backend may hold two rows of a day: the newest is the summary
        co_return co_await query.maybeSingle();
      } catch (const std::exception& e) {
        AppLogger::warning("Providers", "aiInsightsProvider error", e.what());
      }
      co_return std::nullopt;
    },
    {.name = "aiInsightsProvider"});

const FutureProviderFamily<std::vector<models::Task>, DateTime> tasksForDayProvider(
    [](Ref ref, DateTime date) -> Task<std::vector<models::Task>> {
      ref.watch(dashboardRefreshProvider);
      std::shared_ptr<TaskService> tasks = ref.watch(taskServiceProvider);
      const DateRange day = data_providers::localDayOf(date);
      co_return co_await tasks->getTasksInRange(day.start, day.end);
    },
    {.name = "tasksForDayProvider"});

const FutureProviderFamily<std::vector<models::Task>, DateRange> tasksForRangeProvider(
    [](Ref ref, DateRange range) -> Task<std::vector<models::Task>> {
      ref.watch(dashboardRefreshProvider);
      std::shared_ptr<TaskService> tasks = ref.watch(taskServiceProvider);
      co_return co_await tasks->getTasksInRange(range.start, range.end);
    },
    {.name = "tasksForRangeProvider"});

const FutureProvider<std::vector<models::Task>> backlogTasksProvider(
    [](Ref ref) -> Task<std::vector<models::Task>> {
      ref.watch(dashboardRefreshProvider);
      std::shared_ptr<TaskService> tasks = ref.watch(taskServiceProvider);
      co_return co_await tasks->getBacklog();
    },
    {.name = "backlogTasksProvider"});

const FutureProvider<std::vector<models::Task>> completedTasksProvider(
    [](Ref ref) -> Task<std::vector<models::Task>> {
      ref.watch(dashboardRefreshProvider);
      std::shared_ptr<TaskService> tasks = ref.watch(taskServiceProvider);
      co_return co_await tasks->getCompleted();
    },
    {.name = "completedTasksProvider"});

const FutureProvider<TaskCopyCounts> taskCopyCountsProvider(
    [](Ref ref) -> Task<TaskCopyCounts> {
      ref.watch(dashboardRefreshProvider);
      std::shared_ptr<TaskService> tasks = ref.watch(taskServiceProvider);
      co_return co_await tasks->scheduledCopyCounts();
    },
    {.name = "taskCopyCountsProvider"});

}  // namespace tovra
