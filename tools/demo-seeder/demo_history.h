// The demo's recent past for the reports: every day of the eight weeks before the demo day gets
// sessions (a working pattern that varies by day, lighter at weekends), their 15-minute block
// aggregates and the day's summary as the backend would compute it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/models/daily_summary.h"
#include "app/models/hourly_category_aggregate.h"

namespace tovra::demo {

inline constexpr int kHistoryDays = 56;

struct DemoHistory {
  std::vector<models::AppSession> sessions;
  std::vector<models::HourlyCategoryAggregate> aggregates;
  std::vector<models::DailySummary> summaries;
};

// The sessions' seconds per 15-minute block and category, as the tracker stores them and under its ids
// (running sessions left out).
std::vector<models::HourlyCategoryAggregate> blockAggregates(const std::vector<models::AppSession>& sessions,
                                                             const std::optional<std::string>& userId,
                                                             const std::vector<models::Category>& categories);

// For the days before `day`; `categories` as the demo day has them. Ids are derived from the dates; the
// blocks and summaries carry the app's ids (block_row_ids.h, dailySummaryId), so the app's own rebuild of
// a seeded day replaces them rather than adding rows beside them.
DemoHistory demoHistory(const DateTime& day, const std::optional<std::string>& userId,
                        const std::vector<models::Category>& categories);

}  // namespace tovra::demo
