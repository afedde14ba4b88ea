// What one day's rebuild reads from the records database, in one hand-off to the database's worker
// instead of one per read: a rebuild runs at the end of every session and at every pull of the dashboard.
#pragma once

#include <string>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/models/hourly_app_aggregate.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/models/hourly_project_aggregate.h"
#include "app/models/project.h"
#include "app/models/user_category_setting.h"
#include "app/services/sessions/covered_range.h"
#include "app/store/local_record_store.h"

namespace tovra {

struct AggregationDayReads {
  std::vector<models::Category> categories;             // every stored category, in store order
  std::vector<models::Project> projects;                // every stored project
  std::vector<models::UserCategorySetting> settings;    // the user's
  bool dayHasSessions = false;                          // whether any of the user's sessions starts on the day
  CoveredRange range;
  std::vector<models::AppSession> sessions;             // the user's sessions touching the range, in store order
  std::vector<models::HourlyCategoryAggregate> storedCategoryRows;  // the user's rows of the covered blocks
  std::vector<models::HourlyAppAggregate> storedAppRows;
  std::vector<models::HourlyProjectAggregate> storedProjectRows;
};

// Runs on the records database's worker. `dayStart` is the day's local midnight; `removedSessions`, the
// user's sessions the caller has just deleted, may widen the covered range.
AggregationDayReads readAggregationDay(LocalRecordStore& store, const std::string& userId, const DateTime& dayStart,
                                       const std::vector<models::AppSession>& removedSessions);

}  // namespace tovra
