// The block aggregates and sessions of a report range, out of the rows read for it.
#pragma once

#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/app_session.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/services/reports/report_ranges.h"

namespace tovra::report_aggregates {

// The rows whose block start, in local time, falls on a day of the range, day by day, oldest first;
// today's day has the running block's live rows from `todaySessions` in place of the stored ones.
// Rows are grouped by local day once, so a year costs one pass over the rows.
std::vector<models::HourlyCategoryAggregate> forRange(const std::vector<models::HourlyCategoryAggregate>& all,
                                                      const ReportRange& range,
                                                      const std::vector<models::AppSession>& todaySessions,
                                                      const DateTime& now);

}  // namespace tovra::report_aggregates
