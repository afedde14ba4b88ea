// The demo day: a fixed working day of records for screenshots and demonstrations. The categories are
// the development backend's shared ones; the sessions touch all four functional groups, a browser on
// two sites, a running session and two task windows.
//
// To show more (a busier day, older days for the reports), add records here: every list is written
// as it is, in order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/models/task.h"
#include "app/models/tracking_rule.h"

namespace tovra::demo {

struct DemoDay {
  std::vector<models::Category> categories;
  std::vector<models::AppSession> sessions;
  std::vector<models::Task> tasks;
  std::vector<models::TrackingRule> builtInRules;  // the system taxonomy: rules of no user
};

// The day of `day`'s local date for `userId` (none: the sessions belong to nobody in particular).
// Ids are derived from the date, so seeding the same day twice replaces rather than adds.
DemoDay demoDay(const DateTime& day, const std::optional<std::string>& userId);

}  // namespace tovra::demo
