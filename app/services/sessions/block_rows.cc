#include "app/services/sessions/block_rows.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string_view>
#include <utility>

#include "app/services/sessions/align_to_interval.h"
#include "app/services/sessions/block_row_ids.h"
#include "app/services/sessions/block_texts.h"
#include "app/services/sessions/chart_data_helper.h"
#include "app/services/sessions/lower_case.h"
#include "app/services/sessions/session_segments.h"
#include "app/services/sessions/url_domain.h"

namespace tovra {
namespace {

using models::AppSession;
using models::Category;
using models::HourlyAppAggregate;
using models::HourlyCategoryAggregate;
using models::HourlyProjectAggregate;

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

std::string domainOf(const AppSession& session) {
  return extractUrlDomain(session.appName, session.windowTitle.value_or("")).value_or("");
}

CategoryPtr defaultCategoryOf(const std::vector<CategoryPtr>& categories) {
  for (const CategoryPtr& category : categories)
    if (lowerCase(category->displayName) == "miscellaneous") return category;
  return categories.empty() ? nullptr : categories.front();
}

// The pieces of `session` that lie in covered blocks. The range starts and ends on block boundaries,
// so a piece cut at its edge is the same piece the whole session would give.
SessionSegments coveredPieces(const AppSession& session, const CoveredRange& range) {
  const DateTime from = std::max(session.startTime, range.start);
  const DateTime to = std::min(sessionEnd(session), range.end);
  return SessionSegments(from, to);
}

// Which local day of the range a session starts on, walking forward as the sorted sessions do.
class DayCursor {
 public:
  explicit DayCursor(const std::vector<DateTime>& dayStarts) : _dayStarts(dayStarts) {}

  // Whether `start` begins a later day than the previous call's.
  bool entersNewDay(const DateTime& start) {
    bool moved = false;
    while (_day + 1 < _dayStarts.size() && start >= _dayStarts[_day + 1]) {
      ++_day;
      moved = true;
    }
    return moved;
  }

 private:
  const std::vector<DateTime>& _dayStarts;
  std::size_t _day = 0;
};

}  // namespace

std::optional<std::int64_t> categoryIdOf(const std::optional<std::int64_t>& categoryId, const CategoryPtr& category) {
  if (categoryId) return categoryId;
  if (category && category->id) return category->id;
  return std::nullopt;
}

BlockRows computeBlockRows(BlockRowsInput input) {
  const std::string& userId = input.userId;
  const CoveredRange& range = input.range;
  const CategoryPtr defaultCategory = defaultCategoryOf(input.categories);
  std::unordered_map<std::int64_t, CategoryPtr> categoriesById;
  for (const CategoryPtr& category : input.categories)
    if (category->id) categoriesById[*category->id] = category;
  auto categoryOfSession = [&](const AppSession& session) -> CategoryPtr {
    return session.category ? session.category : defaultCategory;
  };

  std::vector<AppSession>& sessions = input.sessions;
  auto byStart = [](const AppSession& a, const AppSession& b) { return a.startTime < b.startTime; };
  // Mostly in order already (store order follows the tracker): sorting would still move every session.
  if (!std::is_sorted(sessions.begin(), sessions.end(), byStart)) std::stable_sort(sessions.begin(), sessions.end(), byStart);

  // Seconds per block and key, and switches per block and category.
  FirstSeenMap<std::int64_t, FirstSeenMap<std::int64_t, std::int64_t>> categorySeconds;
  FirstSeenMap<std::int64_t, FirstSeenMap<AppKey, std::int64_t>> appSeconds;
  FirstSeenMap<std::int64_t, FirstSeenMap<std::string, std::int64_t>> projectSeconds;
  std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> switchCounts;
  std::optional<std::string_view> previousGroup;
  DayCursor days(range.dayStarts);
  for (const AppSession& session : sessions) {
    if (session.userId != userId || session.durationSeconds.value_or(0) < 1) continue;
    const CategoryPtr category = categoryOfSession(session);
    if (!category) continue;
    const std::int64_t categoryId = category->id.value_or(Category::kMiscellaneousId);

    // Sessions that started the day before only lend their time after midnight.
    if (session.startTime >= range.dayStarts.front()) {
      const Category* grouped = input.effectiveCategories.find(categoryId);
      const std::string_view group = ChartDataHelper::getFunctionalGroup(grouped ? grouped : category.get());
      if (days.entersNewDay(session.startTime)) previousGroup.reset();
      const DateTime startBlock = alignToInterval(session.startTime);
      if (previousGroup && *previousGroup != group && range.holdsBlock(startBlock))
        ++switchCounts[{startBlock.microsecondsSinceEpoch(), categoryId}];
      previousGroup = group;
    }

    std::optional<std::string> projectId = session.projectId;
    if (!projectId && session.project) projectId = session.project->id;
    const AppKey appKey{session.appName, domainOf(session), categoryId};
    for (const BlockSegment& piece : coveredPieces(session, range)) {
      const std::int64_t block = piece.block.microsecondsSinceEpoch();
      categorySeconds[block][categoryId] += piece.seconds;
      appSeconds[block][appKey] += piece.seconds;
      if (projectId) projectSeconds[block][*projectId] += piece.seconds;
    }
  }

  BlockRows out;
  // Block totals, with the time of the sessions the caller deleted.
  for (const auto& [block, byCategory] : categorySeconds) {
    std::int64_t& total = out.blockTotals[block];
    for (const auto& [categoryId, seconds] : byCategory) total += seconds;
  }
  for (const AppSession& session : input.removedSessions) {
    if (session.userId != userId || !categoryOfSession(session) || session.durationSeconds.value_or(0) < 1) continue;
    const std::optional<std::int64_t> categoryId = categoryIdOf(session.categoryId, session.category);
    const AppKey appKey{session.appName, domainOf(session), categoryId.value_or(Category::kMiscellaneousId)};
    for (const BlockSegment& piece : coveredPieces(session, range)) {
      const std::int64_t block = piece.block.microsecondsSinceEpoch();
      out.blockTotals[block] += piece.seconds;
      out.removedAppKeys.insert(RemovedAppKey{block, appKey});
    }
  }

  // The rows, with the categories and projects they name.
  BlockTexts blockTexts;
  auto categoryFor = [&](std::int64_t categoryId) -> CategoryPtr {
    auto found = categoriesById.find(categoryId);
    return found != categoriesById.end() ? found->second : defaultCategory;
  };
  for (const auto& [block, byCategory] : categorySeconds) {
    const DateTime hour = DateTime::fromMicrosecondsSinceEpoch(block, true);
    const std::string& text = blockTexts.of(hour);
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
      out.categoryRows.push_back({std::move(row), categoryBlockIdName(userId, text, categoryId)});
    }
  }
  for (const auto& [block, byApp] : appSeconds) {
    const DateTime hour = DateTime::fromMicrosecondsSinceEpoch(block, true);
    const std::string& text = blockTexts.of(hour);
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
      out.appRows.push_back({std::move(row), appBlockIdName(userId, text, appKey)});
    }
  }
  for (const auto& [block, byProject] : projectSeconds) {
    const DateTime hour = DateTime::fromMicrosecondsSinceEpoch(block, true);
    const std::string& text = blockTexts.of(hour);
    for (const auto& [projectId, seconds] : byProject) {
      if (seconds <= 0) continue;
      auto project = input.projects.find(projectId);
      if (project == input.projects.end()) continue;
      HourlyProjectAggregate row{
          .userId = userId,
          .project = project->second,
          .projectId = project->second->id,
          .hour = hour,
          .durationSeconds = seconds,
      };
      out.projectRows.push_back({std::move(row), projectBlockIdName(userId, text, projectId)});
    }
  }
  return out;
}

}  // namespace tovra
