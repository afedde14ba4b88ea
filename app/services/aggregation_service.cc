#include "app/services/aggregation_service.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "app/core/async/delay.h"
#include "app/core/async/scheduler.h"
#include "app/core/ids/uuid.h"
#include "app/core/log/app_logger.h"
#include "app/models/any_record.h"
#include "app/models/category.h"
#include "app/models/hourly_app_aggregate.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/models/hourly_project_aggregate.h"
#include "app/models/project.h"
#include "app/models/user_category_setting.h"
#include "app/platform/crash/crash_reporter.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/align_to_interval.h"
#include "app/services/chart_data_helper.h"
#include "app/services/effective_categories.h"
#include "app/services/lower_case.h"
#include "app/services/session_segments.h"
#include "app/services/url_domain.h"
#include "app/store/app_repository.h"

namespace tovra {
namespace {

using models::AppSession;
using models::Category;
using models::HourlyAppAggregate;
using models::HourlyCategoryAggregate;
using models::HourlyProjectAggregate;
using models::Project;
using models::UserCategorySetting;

constexpr const char* kTag = AggregationService::kTag;
constexpr std::chrono::seconds kSyncedKeptFor{864000};  // 10 days
constexpr std::chrono::milliseconds kRebuildPoll{20};

using CategoryPtr = std::shared_ptr<const Category>;
using BlockTotals = std::unordered_map<std::int64_t, std::int64_t>;  // block start (µs) -> seconds

// What rebuilds share for the life of the process.
struct ProcessState {
  std::set<std::string> activeRebuilds;  // userId + ":" + day text
  bool syncedLoaded = false;
  std::vector<std::string> syncedInOrder;  // as written to "synced_hours"
  std::unordered_set<std::string> synced;
  bool syncedUnwritten = false;  // keys added since "synced_hours" was last written
};

ProcessState& processState() {
  static ProcessState state;
  return state;
}

// A map that keeps its keys in the order they were first put.
template <class K, class V>
class FirstSeenMap {
 public:
  V& operator[](const K& key) {
    auto [found, inserted] = _index.try_emplace(key, _entries.size());
    if (inserted) _entries.emplace_back(key, V{});
    return _entries[found->second].second;
  }
  auto begin() const { return _entries.begin(); }
  auto end() const { return _entries.end(); }

 private:
  std::map<K, std::size_t> _index;
  std::vector<std::pair<K, V>> _entries;
};

// The application a block's seconds are counted under. Kept as fields, never as joined text that would
// have to be split again: an application name may itself contain "|".
struct AppKey {
  std::string appName;
  std::string domain;  // empty when none
  std::int64_t categoryId = 0;

  auto operator<=>(const AppKey&) const = default;

  // name|domain|category id, the text the row id is derived from. Only the name can hold "|" (a domain
  // never does), so the text names one key, as it does on every other device.
  std::string text() const { return appName + "|" + domain + "|" + std::to_string(categoryId); }
};

// A block and application that a session the caller deleted counted under.
struct RemovedAppKey {
  std::int64_t blockMicros = 0;
  AppKey app;

  auto operator<=>(const RemovedAppKey&) const = default;
};

DateTime nowUtc() { return DateTime::fromMicrosecondsSinceEpoch(Scheduler::current().nowMicros(), true); }

// The UTC texts of block starts, each formatted once per rebuild.
class BlockTexts {
 public:
  const std::string& of(const DateTime& block) {
    auto [found, inserted] = _texts.try_emplace(block.microsecondsSinceEpoch());
    if (inserted) found->second = block.toUtc().toIso8601String();
    return found->second;
  }

 private:
  std::unordered_map<std::int64_t, std::string> _texts;
};

// A local calendar day as the instants from its midnight to the next one: local dates never go back,
// so this is the same as comparing the local year, month and day, without a time-zone lookup per time.
struct LocalDay {
  DateTime start;
  DateTime end;
  bool holds(const DateTime& time) const { return time >= start && time < end; }
};

std::string domainOf(const AppSession& session) {
  return extractUrlDomain(session.appName, session.windowTitle.value_or("")).value_or("");
}

// The category id a stored or fresh row is keyed by: its own, else its category's.
std::optional<std::int64_t> categoryIdOf(const std::optional<std::int64_t>& categoryId, const CategoryPtr& category) {
  if (categoryId) return categoryId;
  if (category && category->id) return category->id;
  return std::nullopt;
}

std::string idText(const std::optional<std::int64_t>& id) { return id ? std::to_string(*id) : "null"; }

std::string categoryRowKey(BlockTexts& texts, const HourlyCategoryAggregate& row) {
  return row.userId.value_or("") + "|" + texts.of(row.hour) + "|" + idText(categoryIdOf(row.categoryId, row.category));
}

std::string appRowKey(BlockTexts& texts, const HourlyAppAggregate& row) {
  return "app|" + texts.of(row.hour) + "|" + row.userId.value_or("") + "|" + row.appName + "|" +
         row.urlDomain.value_or("") + "|" + idText(categoryIdOf(row.categoryId, row.category));
}

std::string projectRowKey(BlockTexts& texts, const HourlyProjectAggregate& row) {
  std::optional<std::string> projectId = row.projectId;
  if (!projectId && row.project) projectId = row.project->id;
  return row.userId.value_or("") + "|" + texts.of(row.hour) + "|project:" + projectId.value_or("null");
}

// A synced_hours entry is kept while its second "|" field is a block start less than 10 days old. The
// first two fields of every row key are fixed ("app" or the user id, then the block), so an
// application name holding "|" never moves the block.
bool keepSyncedEntry(const std::string& entry, const DateTime& cutoff) {
  const std::size_t first = entry.find('|');
  if (first == std::string::npos) return false;
  const std::size_t second = entry.find('|', first + 1);
  const std::string field = entry.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  const std::optional<DateTime> block = DateTime::tryParse(field);
  return block && *block > cutoff;
}

void loadSyncedSet(PreferencesStore& preferences) {
  ProcessState& state = processState();
  if (state.syncedLoaded) return;
  const std::vector<std::string> stored = preferences.getStringList(AggregationService::kSyncedHoursKey).value_or(std::vector<std::string>{});
  const DateTime cutoff = nowUtc() - kSyncedKeptFor;
  std::unordered_set<std::string> seen;
  bool dropped = false;
  for (const std::string& entry : stored) {
    if (!seen.insert(entry).second) continue;
    if (!keepSyncedEntry(entry, cutoff)) {
      dropped = true;
      continue;
    }
    state.synced.insert(entry);
    state.syncedInOrder.push_back(entry);
  }
  state.syncedLoaded = true;
  if (dropped) preferences.setStringList(AggregationService::kSyncedHoursKey, state.syncedInOrder);
}

void markSynced(const std::string& key) {
  ProcessState& state = processState();
  if (!state.synced.insert(key).second) return;  // the stored list already holds it
  state.syncedInOrder.push_back(key);
  state.syncedUnwritten = true;
}

// Writes the whole synced set to "synced_hours" when it grew, at the end of each save (also when the
// save fails half-way). Once per save rather than once per row: the list holds up to ten days of keys,
// and rewriting it after every row made a first rebuild of a full day quadratic on the UI thread.
class SyncedSetWriter {
 public:
  explicit SyncedSetWriter(PreferencesStore& preferences) : _preferences(preferences) {}
  ~SyncedSetWriter() {
    ProcessState& state = processState();
    if (!state.syncedUnwritten) return;
    state.syncedUnwritten = false;
    _preferences.setStringList(AggregationService::kSyncedHoursKey, state.syncedInOrder);
  }
  SyncedSetWriter(const SyncedSetWriter&) = delete;
  SyncedSetWriter& operator=(const SyncedSetWriter&) = delete;

 private:
  PreferencesStore& _preferences;
};

// How one aggregate type is compared and keyed.
template <class R>
struct RowFunctions {
  std::function<DateTime(const R&)> hourOf;
  std::function<std::string(const R&)> rowKeyOf;
  std::function<std::int64_t(const R&)> secondsOf;
  std::function<bool(const R& fresh, const R& stored)> sameValues;
  std::function<bool(const R&)> wasRemoved;  // app rows only
};

// A row computed by this rebuild, with the name its id is derived from. The id (a SHA-1) is computed
// only for rows that are written: an unchanged day writes none.
template <class R>
struct FreshRow {
  R row;
  std::string idName;
};

struct SaveCounts {
  int local = 0;
  int upserted = 0;
  int deleted = 0;
  int kept = 0;
};

// Hands a row of an ended block to the repository's upsert and remembers its key. A failed upsert still
// keeps the row on the device; its key is not remembered, so a later rebuild tries again.
template <class R>
Task<void> upsertSynced(std::shared_ptr<AppRepository> repository, R row, std::string key) {
  std::optional<std::string> failure;
  try {
    co_await repository->upsert<R>(row);
    markSynced(key);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!failure) co_return;
  AppLogger::warning(kTag, "Failed to upsert aggregate", *failure);
  co_await repository->localDatabase().upsert<R>(std::move(row));
}

template <class R>
Task<SaveCounts> saveBlockAggregates(std::shared_ptr<AppRepository> repository, PreferencesStore* preferences,
                                     BlockTotals blockTotals, std::vector<R> stored, std::vector<FreshRow<R>> freshRows,
                                     RowFunctions<R> fns) {
  SyncedSetWriter syncedWriter(*preferences);
  const DateTime now = nowUtc();
  auto hasBlockEnded = [&](const R& row) { return now >= fns.hourOf(row).toUtc() + kBlockLength; };

  BlockTotals storedTotals;
  std::unordered_map<std::string, std::size_t> storedByKey;  // row key -> index into `stored`; later rows win
  for (std::size_t i = 0; i < stored.size(); ++i) {
    storedTotals[fns.hourOf(stored[i]).microsecondsSinceEpoch()] += fns.secondsOf(stored[i]);
    storedByKey[fns.rowKeyOf(stored[i])] = i;
  }

  // A stored value may go down only when the block's fresh time is not less than what is stored there
  // (time moved between keys), or when the row belongs to a session the caller deleted.
  auto canReduce = [&](const R& row) {
    const std::int64_t block = fns.hourOf(row).microsecondsSinceEpoch();
    const auto total = blockTotals.find(block);
    const std::int64_t fresh = total == blockTotals.end() ? 0 : total->second;
    if (fresh >= storedTotals[block]) return true;
    return fns.wasRemoved ? fns.wasRemoved(row) : false;
  };

  SaveCounts counts;
  for (FreshRow<R>& fresh : freshRows) {
    R& row = fresh.row;
    const std::string key = fns.rowKeyOf(row);
    const R* existing = nullptr;
    if (auto found = storedByKey.find(key); found != storedByKey.end()) {
      existing = &stored[found->second];
      storedByKey.erase(found);
    }
    const bool ended = hasBlockEnded(row);
    if (!existing || !fns.sameValues(row, *existing)) {
      if (existing && fns.secondsOf(row) <= fns.secondsOf(*existing) && !canReduce(*existing)) {
        ++counts.kept;
      } else if (!ended) {
        row.id = Uuid::v5(Uuid::namespaceUrl, fresh.idName);
        co_await repository->localDatabase().upsert<R>(std::move(row));
        ++counts.local;
      } else {
        row.id = Uuid::v5(Uuid::namespaceUrl, fresh.idName);
        co_await upsertSynced<R>(repository, std::move(row), key);
        ++counts.upserted;
      }
    } else if (ended && !processState().synced.count(key)) {
      row.id = Uuid::v5(Uuid::namespaceUrl, fresh.idName);
      co_await upsertSynced<R>(repository, std::move(row), key);
      ++counts.upserted;
    }
  }

  // Stored rows that no fresh row replaced.
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const R& row = stored[i];
    auto found = storedByKey.find(fns.rowKeyOf(row));
    if (found == storedByKey.end() || found->second != i) continue;
    if (!canReduce(row)) {
      ++counts.kept;
      continue;
    }
    std::optional<std::string> failure;
    try {
      if (hasBlockEnded(row))
        co_await repository->remove<R>(row);
      else
        co_await repository->localDatabase().remove<R>(row);
      ++counts.deleted;
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (failure) AppLogger::warning(kTag, "Failed to delete aggregate", *failure);
  }

  CrashReporter::logBreadcrumb(std::string(kTag) + ": saved " +
                               std::string(models::recordTypeName(models::recordTypeOf<R>())) + " blocks (" +
                               std::to_string(counts.local) + " local, " + std::to_string(counts.upserted) +
                               " upserted, " + std::to_string(counts.deleted) + " deleted, " +
                               std::to_string(counts.kept) + " kept)");
  co_return counts;
}

// Keeps the user's rows whose block lies on the day (in local time) or among the blocks counted now: a
// session that crosses midnight brings the next day's first blocks into the comparison.
template <class R>
void keepStoredRowsOfDay(std::vector<R>& rows, const std::string& userId, const LocalDay& day,
                         const BlockTotals& blockTotals) {
  std::erase_if(rows, [&](const R& row) {
    if (row.userId != userId) return true;
    return !day.holds(row.hour) && !blockTotals.count(row.hour.microsecondsSinceEpoch());
  });
}

// Steps after the lock: everything that may fail.
Task<void> rebuild(std::shared_ptr<AppRepository> repository, PreferencesStore* preferences, std::string userId,
                   DateTime dayStart, std::string dayLabel, std::vector<AppSession> removedSessions) {
  const LocalDay day{dayStart, dayStart.addDays(1).startOfLocalDay()};
  loadSyncedSet(*preferences);

  // Categories, the default one, projects and the user's view of the categories.
  std::vector<Category> categoryList = co_await repository->get<Category>(ReadPolicy::localOnly);
  std::vector<CategoryPtr> categories;
  categories.reserve(categoryList.size());
  for (const Category& category : categoryList) categories.push_back(std::make_shared<const Category>(category));
  CategoryPtr defaultCategory;
  for (const CategoryPtr& category : categories) {
    if (lowerCase(category->displayName) == "miscellaneous") {
      defaultCategory = category;
      break;
    }
  }
  if (!defaultCategory && !categories.empty()) defaultCategory = categories.front();

  std::unordered_map<std::string, std::shared_ptr<const Project>> projects;
  std::vector<Project> projectList = co_await repository->get<Project>(ReadPolicy::localOnly);
  for (Project& project : projectList) {
    if (!project.id) continue;
    const std::string id = *project.id;
    projects[id] = std::make_shared<const Project>(std::move(project));
  }
  std::vector<UserCategorySetting> settings = co_await repository->get<UserCategorySetting>(ReadPolicy::localOnly);
  std::erase_if(settings, [&](const UserCategorySetting& setting) { return setting.userId != userId; });
  const CategoryMap effective = resolveEffectiveCategories(categoryList, settings);

  // The day's sessions, earliest first.
  std::vector<AppSession> sessions = co_await repository->get<AppSession>(ReadPolicy::localOnly);
  std::erase_if(sessions, [&](const AppSession& session) {
    return session.userId != userId || !day.holds(session.startTime);
  });
  std::stable_sort(sessions.begin(), sessions.end(),
                   [](const AppSession& a, const AppSession& b) { return a.startTime < b.startTime; });
  if (sessions.empty())
    AppLogger::debug(kTag, "No sessions found for " + dayLabel + ". Keeping its existing aggregates.");

  std::unordered_map<std::int64_t, CategoryPtr> categoriesById;
  for (const CategoryPtr& category : categories)
    if (category->id) categoriesById[*category->id] = category;
  auto categoryOfSession = [&](const AppSession& session) -> CategoryPtr {
    return session.category ? session.category : defaultCategory;
  };

  // Seconds per block and key, and switches per block and category.
  FirstSeenMap<std::int64_t, FirstSeenMap<std::int64_t, std::int64_t>> categorySeconds;
  FirstSeenMap<std::int64_t, FirstSeenMap<AppKey, std::int64_t>> appSeconds;
  FirstSeenMap<std::int64_t, FirstSeenMap<std::string, std::int64_t>> projectSeconds;
  std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> switchCounts;
  std::optional<std::string_view> previousGroup;
  for (const AppSession& session : sessions) {
    if (session.durationSeconds.value_or(0) < 1) continue;
    const CategoryPtr category = categoryOfSession(session);
    if (!category) continue;
    const std::int64_t categoryId = category->id.value_or(Category::kMiscellaneousId);
    const Category* grouped = effective.find(categoryId);
    const std::string_view group = ChartDataHelper::getFunctionalGroup(grouped ? grouped : category.get());

    if (previousGroup && *previousGroup != group)
      ++switchCounts[{alignToInterval(session.startTime).microsecondsSinceEpoch(), categoryId}];

    std::optional<std::string> projectId = session.projectId;
    if (!projectId && session.project) projectId = session.project->id;
    const AppKey appKey{session.appName, domainOf(session), categoryId};
    for (const BlockSegment& piece : SessionSegments(session)) {
      const std::int64_t block = piece.block.microsecondsSinceEpoch();
      categorySeconds[block][categoryId] += piece.seconds;
      appSeconds[block][appKey] += piece.seconds;
      if (projectId) projectSeconds[block][*projectId] += piece.seconds;
    }
    previousGroup = group;
  }

  // Block totals, with the time of the sessions the caller deleted.
  BlockTotals blockTotals;
  for (const auto& [block, byCategory] : categorySeconds) {
    std::int64_t& total = blockTotals[block];
    for (const auto& [categoryId, seconds] : byCategory) total += seconds;
  }
  std::set<RemovedAppKey> removedAppKeys;
  for (const AppSession& session : removedSessions) {
    if (session.userId != userId || !day.holds(session.startTime)) continue;
    if (!categoryOfSession(session) || session.durationSeconds.value_or(0) < 1) continue;
    std::optional<std::int64_t> categoryId = categoryIdOf(session.categoryId, session.category);
    const AppKey appKey{session.appName, domainOf(session), categoryId.value_or(Category::kMiscellaneousId)};
    for (const BlockSegment& piece : SessionSegments(session)) {
      const std::int64_t block = piece.block.microsecondsSinceEpoch();
      blockTotals[block] += piece.seconds;
      removedAppKeys.insert(RemovedAppKey{block, appKey});
    }
  }

  // The rows stored for this day and for the blocks touched by its sessions.
  std::vector<HourlyCategoryAggregate> storedCategoryRows =
      co_await repository->get<HourlyCategoryAggregate>(ReadPolicy::localOnly);
  keepStoredRowsOfDay(storedCategoryRows, userId, day, blockTotals);
  std::vector<HourlyAppAggregate> storedAppRows = co_await repository->get<HourlyAppAggregate>(ReadPolicy::localOnly);
  keepStoredRowsOfDay(storedAppRows, userId, day, blockTotals);
  std::vector<HourlyProjectAggregate> storedProjectRows =
      co_await repository->get<HourlyProjectAggregate>(ReadPolicy::localOnly);
  keepStoredRowsOfDay(storedProjectRows, userId, day, blockTotals);

  // Fresh rows.
  auto blockTexts = std::make_shared<BlockTexts>();
  auto categoryFor = [&](std::int64_t categoryId) -> CategoryPtr {
    auto found = categoriesById.find(categoryId);
    return found != categoriesById.end() ? found->second : defaultCategory;
  };
  std::vector<FreshRow<HourlyCategoryAggregate>> freshCategoryRows;
  for (const auto& [block, byCategory] : categorySeconds) {
    const DateTime hour = DateTime::fromMicrosecondsSinceEpoch(block, true);
    const std::string& text = blockTexts->of(hour);
    for (const auto& [categoryId, seconds] : byCategory) {
      if (seconds <= 0) continue;
      CategoryPtr category = categoryFor(categoryId);
      if (!category) continue;
      const auto switches = switchCounts.find({block, categoryId});
      HourlyCategoryAggregate row{
          .userId = userId,
          .category = category,
          .categoryId = category->id,
          .hour = hour,
          .durationSeconds = seconds,
          .switchCount = switches == switchCounts.end() ? 0 : switches->second,
      };
      freshCategoryRows.push_back(
          {std::move(row), "tovra:hourly_category_aggregate:" + userId + ":" + text + ":" + std::to_string(categoryId)});
    }
  }
  std::vector<FreshRow<HourlyAppAggregate>> freshAppRows;
  for (const auto& [block, byApp] : appSeconds) {
    const DateTime hour = DateTime::fromMicrosecondsSinceEpoch(block, true);
    const std::string& text = blockTexts->of(hour);
    for (const auto& [appKey, seconds] : byApp) {
      if (seconds <= 0) continue;
      CategoryPtr category = categoryFor(appKey.categoryId);
      if (!category) continue;
      HourlyAppAggregate row{
          .userId = userId,
          .appName = appKey.appName,
          .urlDomain = appKey.domain.empty() ? std::nullopt : std::optional<std::string>(appKey.domain),
          .category = category,
          .categoryId = category->id,
          .hour = hour,
          .durationSeconds = seconds,
      };
      freshAppRows.push_back({std::move(row), "tovra:hourly_app_aggregate:" + userId + ":" + text + ":" + appKey.text()});
    }
  }
  std::vector<FreshRow<HourlyProjectAggregate>> freshProjectRows;
  for (const auto& [block, byProject] : projectSeconds) {
    const DateTime hour = DateTime::fromMicrosecondsSinceEpoch(block, true);
    const std::string& text = blockTexts->of(hour);
    for (const auto& [projectId, seconds] : byProject) {
      if (seconds <= 0) continue;
      auto project = projects.find(projectId);
      if (project == projects.end()) continue;
      HourlyProjectAggregate row{
          .userId = userId,
          .project = project->second,
          .projectId = project->second->id,
          .hour = hour,
          .durationSeconds = seconds,
      };
      freshProjectRows.push_back({std::move(row), "tovra:hourly_project_aggregate:" + userId + ":" + text + ":" + projectId});
    }
  }

  // Save, one type after the other.
  RowFunctions<HourlyCategoryAggregate> categoryFunctions{
      .hourOf = [](const HourlyCategoryAggregate& row) { return row.hour; },
      .rowKeyOf = [blockTexts](const HourlyCategoryAggregate& row) { return categoryRowKey(*blockTexts, row); },
      .secondsOf = [](const HourlyCategoryAggregate& row) { return row.durationSeconds; },
      .sameValues =
          [](const HourlyCategoryAggregate& fresh, const HourlyCategoryAggregate& stored) {
            return fresh.durationSeconds == stored.durationSeconds && fresh.switchCount == stored.switchCount;
          },
      .wasRemoved = nullptr,
  };
  co_await saveBlockAggregates<HourlyCategoryAggregate>(repository, preferences, blockTotals,
                                                        std::move(storedCategoryRows), std::move(freshCategoryRows),
                                                        std::move(categoryFunctions));

  RowFunctions<HourlyAppAggregate> appFunctions{
      .hourOf = [](const HourlyAppAggregate& row) { return row.hour; },
      .rowKeyOf = [blockTexts](const HourlyAppAggregate& row) { return appRowKey(*blockTexts, row); },
      .secondsOf = [](const HourlyAppAggregate& row) { return row.durationSeconds; },
      .sameValues = [](const HourlyAppAggregate& fresh,
                       const HourlyAppAggregate& stored) { return fresh.durationSeconds == stored.durationSeconds; },
      .wasRemoved = nullptr,
  };
  if (!removedAppKeys.empty()) {
    appFunctions.wasRemoved = [removedAppKeys](const HourlyAppAggregate& row) {
      const std::optional<std::int64_t> categoryId = categoryIdOf(row.categoryId, row.category);
      if (!categoryId) return false;
      return removedAppKeys.count(RemovedAppKey{row.hour.microsecondsSinceEpoch(),
                                                AppKey{row.appName, row.urlDomain.value_or(""), *categoryId}}) > 0;
    };
  }
  co_await saveBlockAggregates<HourlyAppAggregate>(repository, preferences, blockTotals, std::move(storedAppRows),
                                                   std::move(freshAppRows), std::move(appFunctions));

  RowFunctions<HourlyProjectAggregate> projectFunctions{
      .hourOf = [](const HourlyProjectAggregate& row) { return row.hour; },
      .rowKeyOf = [blockTexts](const HourlyProjectAggregate& row) { return projectRowKey(*blockTexts, row); },
      .secondsOf = [](const HourlyProjectAggregate& row) { return row.durationSeconds; },
      .sameValues = [](const HourlyProjectAggregate& fresh,
                       const HourlyProjectAggregate& stored) { return fresh.durationSeconds == stored.durationSeconds; },
      .wasRemoved = nullptr,
  };
  co_await saveBlockAggregates<HourlyProjectAggregate>(repository, preferences, blockTotals,
                                                       std::move(storedProjectRows), std::move(freshProjectRows),
                                                       std::move(projectFunctions));

  AppLogger::debug(kTag, "Completed generating hourly aggregates for user: " + userId + " on " + dayLabel +
                             ". Daily summaries are handled on the server.");
}

Task<void> rebuildLocked(std::shared_ptr<AppRepository> repository, PreferencesStore* preferences, std::string userId,
                         DateTime day, std::vector<AppSession> removedSessions) {
  const DateTime dayStart = day.toLocal().startOfLocalDay();
  std::string dayLabel = dayStart.toIso8601String();  // 2026-03-05T00:00:00.000
  const std::string lockKey = userId + ":" + dayLabel;
  std::replace(dayLabel.begin(), dayLabel.end(), 'T', ' ');  // 2026-03-05 00:00:00.000

  std::set<std::string>& active = processState().activeRebuilds;
  // A rebuild that reflects a deletion must not be lost to one already running: it waits its turn.
  if (!removedSessions.empty())
    while (active.count(lockKey)) co_await delay(kRebuildPoll);
  if (active.count(lockKey)) {
    AppLogger::debug(kTag, "Already rebuilding stats for " + dayLabel + ". Skipping duplicate request.");
    co_return;
  }
  active.insert(lockKey);
  AppLogger::debug(kTag, "Aggregating stats for day: " + dayLabel + " for user: " + userId);

  std::optional<std::string> failure;
  std::optional<std::string> stackTrace;
  try {
    co_await rebuild(repository, preferences, userId, dayStart, dayLabel, std::move(removedSessions));
  } catch (const std::exception& e) {
    failure = e.what();
    stackTrace = currentStackTrace();
  } catch (...) {
    failure = "unknown error";
  }
  active.erase(lockKey);
  if (failure) AppLogger::error(kTag, "Error in AggregationService.rebuildDay", *failure, stackTrace);
}

}  // namespace

Task<void> AggregationService::rebuildDay(AppRepository& repository, PreferencesStore& preferences, std::string userId,
                                          DateTime day, std::vector<models::AppSession> removedSessions) {
  return rebuildLocked(repository.shared_from_this(), &preferences, std::move(userId), day, std::move(removedSessions));
}

void AggregationService::resetForTesting() {
  ProcessState& state = processState();
  state.activeRebuilds.clear();
  state.syncedLoaded = false;
  state.synced.clear();
  state.syncedInOrder.clear();
}

}  // namespace tovra
