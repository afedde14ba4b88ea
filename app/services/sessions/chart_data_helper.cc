#include "app/services/sessions/chart_data_helper.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <unordered_map>

#include "app/services/sessions/align_to_interval.h"

namespace tovra {

using models::AppSession;
using models::Category;
using models::HourlyCategoryAggregate;
namespace {

using std::chrono::seconds;

constexpr std::int64_t kMicrosPerSecond = 1'000'000;

std::int64_t wholeSeconds(DateTime::Duration d) { return d.count() / kMicrosPerSecond; }

// Local midnight of the calendar date `time` holds in its own zone (a UTC value gives its UTC date).
DateTime midnightOfHeldDate(const DateTime& time) {
  const CivilFields f = time.fields();
  return DateTime::local(f.year, f.month, f.day);
}

bool sameHeldDate(const DateTime& a, const DateTime& b) {
  const CivilFields fa = a.fields();
  const CivilFields fb = b.fields();
  return fa.year == fb.year && fa.month == fb.month && fa.day == fb.day;
}

std::optional<std::int64_t> categoryIdOf(const AppSession& session) {
  if (session.categoryId) return session.categoryId;
  if (session.category) return session.category->id;
  return std::nullopt;
}

// The session's category as the user sees it: the effective one of its id, else its own record.
const Category* effectiveCategoryOf(const AppSession& session, const CategoryMap* categories) {
  if (categories) {
    if (auto id = categoryIdOf(session)) {
      if (const Category* effective = categories->find(*id)) return effective;
    }
  }
  return session.category.get();
}

std::vector<const AppSession*> byStart(const std::vector<AppSession>& sessions) {
  std::vector<const AppSession*> sorted;
  sorted.reserve(sessions.size());
  for (const AppSession& session : sessions) sorted.push_back(&session);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const AppSession* a, const AppSession* b) { return a->startTime < b->startTime; });
  return sorted;
}

}  // namespace

std::string_view ChartDataHelper::getFunctionalGroup(const Category* category) {
  if (!category) return kMiscellaneous;
  if (category->id == Category::kMiscellaneousId || category->id == Category::kDoNotTrackId) return kMiscellaneous;
  if (category->isFocusCategory) return kDeepWork;
  if (category->isWorkCategory) return kOperations;
  return kPersonal;
}

std::uint32_t ChartDataHelper::groupColor(std::string_view group) {
  if (group == kDeepWork) return 0xFF10AC84;
  if (group == kOperations) return 0xFF54A0FF;
  if (group == kPersonal) return 0xFFFF4757;
  return 0xFF8395A7;
}

std::uint32_t ChartDataHelper::getGroupColor(const Category* category) {
  return groupColor(getFunctionalGroup(category));
}

ChartDataHelper::DayStats ChartDataHelper::_dailyFocusStats(const std::vector<AppSession>& sessions,
                                                            const CategoryMap* categories) {
  DayStats stats;
  std::optional<std::string_view> previousGroup;
  for (const AppSession* session : byStart(sessions)) {
    const std::int64_t duration = session->durationSeconds.value_or(0);
    if (duration <= 0) continue;
    const Category* category = effectiveCategoryOf(*session, categories);
    if (!category) continue;
    const std::string_view group = getFunctionalGroup(category);
    if (previousGroup && *previousGroup != group) ++stats.switches;
    stats.totalSeconds += duration;
    if (group == kDeepWork) stats.focusSeconds += duration;
    previousGroup = group;
  }
  return stats;
}

std::optional<PersonalBaseline> ChartDataHelper::calculatePersonalBaseline(const std::vector<AppSession>& sessions,
                                                                           const DateTime& now,
                                                                           const CategoryMap* categories) {
  const DateTime today = midnightOfHeldDate(now);
  const DateTime from = today - seconds(14 * 24 * 3600);

  std::vector<std::vector<AppSession>> days;  // first-seen order
  std::unordered_map<std::int64_t, std::size_t> dayIndex;
  for (const AppSession& session : sessions) {
    const DateTime day = midnightOfHeldDate(session.startTime);
    if (day < from || day >= today) continue;
    auto [it, inserted] = dayIndex.try_emplace(day.microsecondsSinceEpoch(), days.size());
    if (inserted) days.emplace_back();
    days[it->second].push_back(session);
  }

  std::vector<double> ratios;
  for (const auto& daySessions : days) {
    const DayStats stats = _dailyFocusStats(daySessions, categories);
    if (stats.totalSeconds > 0) {
      ratios.push_back(static_cast<double>(stats.focusSeconds) / static_cast<double>(stats.totalSeconds));
    }
  }
  if (ratios.size() < 3) return std::nullopt;
  double sum = 0;
  for (double ratio : ratios) sum += ratio;
  return PersonalBaseline{sum / static_cast<double>(ratios.size()), static_cast<int>(ratios.size())};
}

TodayMetrics ChartDataHelper::calculateTodayMetrics(const std::vector<AppSession>& sessions,
                                                    const CategoryMap* categories,
                                                    const std::vector<AppSession>* historicalSessions) {
  const DayStats stats = _dailyFocusStats(sessions, categories);
  TodayMetrics metrics{
      .focusSeconds = stats.focusSeconds, .score = 0, .switches = stats.switches, .totalSeconds = stats.totalSeconds};
  if (stats.totalSeconds < 1) return metrics;

  const double total = static_cast<double>(stats.totalSeconds);
  const double focusShare = static_cast<double>(stats.focusSeconds) / total;
  const double hours = total / 3600.0;
  const double penalty = std::clamp(static_cast<double>(stats.switches) / hours, 0.0, 20.0);

  double bonus = 0;
  if (historicalSessions) {
    if (auto baseline = calculatePersonalBaseline(*historicalSessions, DateTime::now(), categories)) {
      const double lift = focusShare - baseline->ratio;
      if (lift > 0) bonus = 10.0 * std::clamp(lift / std::max(baseline->ratio, 0.05), 0.0, 1.0);
    }
  }
  metrics.score = std::clamp(100.0 * std::sqrt(focusShare) - penalty + bonus, 0.0, 100.0);
  return metrics;
}

std::vector<HourlyCategoryAggregate> ChartDataHelper::getAggregatesForDay(
    const std::vector<AppSession>& sessions, std::vector<HourlyCategoryAggregate> aggregates, const DateTime& day) {
  const DateTime now = DateTime::now();
  if (!sameHeldDate(day, now)) return aggregates;

  const DateTime blockStart = alignToInterval(now);
  const DateTime blockEnd = blockStart + kBlockLength;

  std::vector<HourlyCategoryAggregate> result;
  result.reserve(aggregates.size());
  for (auto& row : aggregates) {
    // The stored rows of the running block are stale by design; live rows take their place.
    if (!row.hour.isAtSameMomentAs(blockStart)) result.push_back(std::move(row));
  }

  const AppSession* latest = nullptr;
  for (const AppSession& session : sessions) {
    if (!latest || session.startTime > latest->startTime) latest = &session;
  }
  const AppSession* running = latest && !latest->endTime ? latest : nullptr;

  std::vector<std::pair<std::optional<std::int64_t>, std::int64_t>> liveSeconds;  // first-seen order
  for (const AppSession& session : sessions) {
    DateTime end = session.startTime + seconds(session.durationSeconds.value_or(0));
    if (session.endTime) {
      end = *session.endTime;
    } else if (&session == running) {
      end = now;
    }
    if (!(session.startTime < blockEnd) || !(end > blockStart)) continue;
    const std::int64_t secs = wholeSeconds(std::min(blockEnd, end) - std::max(session.startTime, blockStart));
    if (secs < 1) continue;
    const std::optional<std::int64_t> id = categoryIdOf(session);
    auto it = std::find_if(liveSeconds.begin(), liveSeconds.end(), [&id](const auto& e) { return e.first == id; });
    if (it == liveSeconds.end()) {
      liveSeconds.emplace_back(id, secs);
    } else {
      it->second += secs;
    }
  }

  for (const auto& [id, secs] : liveSeconds) {
    HourlyCategoryAggregate row;
    row.id = "temp-current-block-" + (id ? std::to_string(*id) : std::string("null"));
    row.userId = sessions.front().userId;
    row.categoryId = id;
    row.hour = blockStart;
    row.durationSeconds = secs;
    row.switchCount = 0;
    result.push_back(std::move(row));
  }
  return result;
}

std::int64_t ChartDataHelper::trackedSecondsForRange(const std::vector<AppSession>& sessions, const DateTime& start,
                                                     const DateTime& end) {
  const DateTime now = DateTime::now();
  std::vector<std::pair<DateTime, DateTime>> pieces;
  for (const AppSession& session : sessions) {
    const DateTime from = std::max(session.startTime, start);
    const DateTime to = std::min(session.endTime.value_or(now), end);
    if (from < to) pieces.emplace_back(from, to);
  }
  std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  std::int64_t total = 0;
  std::optional<std::pair<DateTime, DateTime>> run;
  for (const auto& piece : pieces) {
    if (run && piece.first <= run->second) {
      run->second = std::max(run->second, piece.second);
      continue;
    }
    if (run) total += wholeSeconds(run->second - run->first);
    run = piece;
  }
  if (run) total += wholeSeconds(run->second - run->first);
  return total;
}

std::vector<std::pair<DateTime, std::int64_t>> ChartDataHelper::dailyTotals(
    const std::vector<HourlyCategoryAggregate>& aggregates) {
  std::vector<std::pair<DateTime, std::int64_t>> totals;
  std::unordered_map<std::int64_t, std::size_t> index;
  for (const HourlyCategoryAggregate& row : aggregates) {
    const DateTime midnight = row.hour.toLocal().startOfLocalDay();
    auto [it, inserted] = index.try_emplace(midnight.microsecondsSinceEpoch(), totals.size());
    if (inserted) totals.emplace_back(midnight, 0);
    totals[it->second].second += row.durationSeconds;
  }
  return totals;
}

}  // namespace tovra
