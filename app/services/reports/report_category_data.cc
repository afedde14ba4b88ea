#include "app/services/reports/report_category_data.h"

#include "app/services/sessions/chart_data_helper.h"

namespace tovra::report_category_data {

std::string_view groupOf(const models::HourlyCategoryAggregate& row, const CategoryMap& effective) {
  std::optional<std::int64_t> id = row.categoryId;
  if (!id && row.category) id = row.category->id;
  const models::Category* category = id ? effective.find(*id) : nullptr;
  if (!category) category = row.category.get();
  return ChartDataHelper::getFunctionalGroup(category);
}

PeriodCategoryData compile(const std::vector<models::HourlyCategoryAggregate>& rows, const CategoryMap& effective) {
  PeriodCategoryData data;
  for (const auto& row : rows) {
    const double hours = row.durationSeconds / 3600.0;
    if (hours <= 0) continue;
    const std::string_view group = groupOf(row, effective);
    if (group == ChartDataHelper::kDeepWork) data.deepWorkHours += hours;
    else if (group == ChartDataHelper::kOperations) data.operationsHours += hours;
    else if (group == ChartDataHelper::kPersonal) data.personalHours += hours;
    else data.miscHours += hours;
  }
  return data;
}

}  // namespace tovra::report_category_data
