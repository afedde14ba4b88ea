// The demo week around the demo day: planned tasks on the other days of its week (Sunday first; two
// overlap, one is done), a busier day later in the month, backlog tasks, and tracked time with its
// daily summaries on the working days of the year before the last eight weeks (heat map, yearly report).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/category.h"
#include "app/models/daily_summary.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/models/task.h"

namespace tovra::demo {

struct DemoWeek {
  std::vector<models::Task> tasks;
  std::vector<models::HourlyCategoryAggregate> aggregates;
  std::vector<models::DailySummary> summaries;  // of the days with aggregates
};

// For `day`'s week and year; `categories` as the demo day has them. Ids are derived from the date, so
// seeding the same day twice replaces rather than adds; the blocks and summaries carry the app's ids.
DemoWeek demoWeek(const DateTime& day, const std::optional<std::string>& userId,
                  const std::vector<models::Category>& categories);

}  // namespace tovra::demo
