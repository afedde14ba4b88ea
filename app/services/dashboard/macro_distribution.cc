#include "app/services/dashboard/macro_distribution.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

#include "app/services/dashboard/session_category.h"
#include "app/services/sessions/chart_data_helper.h"

namespace tovra {

MacroDistribution MacroDistribution::of(const std::vector<models::AppSession>& sessions, const CategoryMap* categories) {
  struct PerCategory {
    std::int64_t id;
    models::Category category;
    std::int64_t seconds = 0;
  };
  std::vector<PerCategory> perCategory;  // in first-seen order
  std::unordered_map<std::int64_t, std::size_t> index;
  MacroDistribution out;
  for (const auto& session : sessions) {
    const std::int64_t seconds = countedSeconds(session);
    if (seconds == 0) continue;
    const auto counted = sessionCategory(session, categories);
    if (!counted) continue;
    auto [it, inserted] = index.try_emplace(counted->id, perCategory.size());
    if (inserted) perCategory.push_back({counted->id, *counted->category});
    perCategory[it->second].seconds += seconds;
    out.totalSeconds += seconds;
  }
  if (out.totalSeconds == 0) return out;

  const std::array<std::string_view, 4> order = {ChartDataHelper::kDeepWork, ChartDataHelper::kOperations,
                                                 ChartDataHelper::kPersonal, ChartDataHelper::kMiscellaneous};
  std::vector<GroupShare> groups;
  for (std::string_view key : order)
    groups.push_back(GroupShare{.group = std::string(key), .color = ChartDataHelper::groupColor(key)});
  const double total = static_cast<double>(out.totalSeconds);
  for (const auto& entry : perCategory) {
    const std::string_view key = ChartDataHelper::getFunctionalGroup(&entry.category);
    auto group = std::find_if(groups.begin(), groups.end(), [&](const GroupShare& g) { return g.group == key; });
    group->seconds += entry.seconds;
    group->breakdown.push_back(
        {entry.id, entry.category, entry.seconds, static_cast<double>(entry.seconds) / total * 100.0});
  }
  std::erase_if(groups, [](const GroupShare& g) { return g.seconds <= 0; });
  std::stable_sort(groups.begin(), groups.end(), [](const GroupShare& a, const GroupShare& b) { return a.seconds > b.seconds; });
  for (auto& group : groups) {
    group.percent = static_cast<double>(group.seconds) / total * 100.0;
    std::stable_sort(group.breakdown.begin(), group.breakdown.end(),
                     [](const CategoryShare& a, const CategoryShare& b) { return a.seconds > b.seconds; });
  }
  out.groups = std::move(groups);
  return out;
}

int MacroDistribution::selectedIndex(int touchedIndex) const {
  if (groups.empty()) return -1;
  if (touchedIndex >= 0 && touchedIndex < static_cast<int>(groups.size())) return touchedIndex;
  return 0;
}

}  // namespace tovra
