// MacroDistribution: today's time by functional group, as the doughnut, its legend and the breakdown
// of the selected group show it.
//
//   MacroDistribution d = MacroDistribution::of(sessions, &categories);
//   const GroupShare& selected = d.groups[d.selectedIndex(touchedIndex)];
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/services/sessions/category_map.h"

namespace tovra {

struct CategoryShare {
  std::int64_t id = 0;
  models::Category category;
  std::int64_t seconds = 0;
  double percentOfDay = 0;  // of the day's total, not of the group
};

struct GroupShare {
  std::string group;  // ChartDataHelper's group key
  std::int64_t seconds = 0;
  double percent = 0;  // of the day's total
  std::uint32_t color = 0;
  // Its categories with time, longest first.
  std::vector<CategoryShare> breakdown;
};

struct MacroDistribution {
  std::int64_t totalSeconds = 0;
  // Groups with time, largest first; equal totals in the order Deep Work, Operations, Personal,
  // Miscellaneous.
  std::vector<GroupShare> groups;

  // Counted sessions with a category; each category id keeps the effective category, else the
  // session's own.
  static MacroDistribution of(const std::vector<models::AppSession>& sessions, const CategoryMap* categories);

  // The touched group when it lies within the list, else the largest (0). -1 when there is none.
  int selectedIndex(int touchedIndex) const;

  // A section shows its percentage from 5 %.
  static bool showsLabel(double percent) { return percent >= 5; }
};

}  // namespace tovra
