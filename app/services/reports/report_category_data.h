// Tracked hours of a report range by functional group, for the allocation chart and the insights.
#pragma once

#include <string_view>
#include <vector>

#include "app/models/hourly_category_aggregate.h"
#include "app/services/sessions/category_map.h"

namespace tovra {

struct PeriodCategoryData {
  double deepWorkHours = 0;
  double operationsHours = 0;
  double personalHours = 0;
  double miscHours = 0;
  double total() const { return deepWorkHours + operationsHours + personalHours + miscHours; }
  friend bool operator==(const PeriodCategoryData&, const PeriodCategoryData&) = default;
};

namespace report_category_data {

// The row's group: its category id (or its category's) looked up in the user's effective categories,
// else the category stored on the row; none, 9 and 10 are Miscellaneous.
std::string_view groupOf(const models::HourlyCategoryAggregate& row, const CategoryMap& effective);
PeriodCategoryData compile(const std::vector<models::HourlyCategoryAggregate>& rows, const CategoryMap& effective);

}  // namespace report_category_data
}  // namespace tovra
