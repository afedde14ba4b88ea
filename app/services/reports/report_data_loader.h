// One load of the reports screen: the block aggregates of the current and previous range and the
// habit lists of the current range's sessions, from the local store only.
#pragma once

#include <memory>
#include <vector>

#include "app/core/async/task.h"
#include "app/models/app_session.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/services/reports/report_habits.h"
#include "app/services/reports/report_ranges.h"

namespace tovra {

class AppRepository;

struct ReportData {
  std::vector<models::HourlyCategoryAggregate> currentAggs;
  std::vector<models::HourlyCategoryAggregate> previousAggs;
  HabitLists currentHabits;
};

// Today's block in either range is live from `todaySessions`. A failed read reaches the caller.
Task<ReportData> loadReportData(std::shared_ptr<AppRepository> repository, ReportRange current, ReportRange previous,
                                std::shared_ptr<const std::vector<models::AppSession>> todaySessions, DateTime now);

}  // namespace tovra
