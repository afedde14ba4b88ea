// The habit spotlight's lists: time per application and per website domain over the range's sessions.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/models/app_session.h"
#include "app/models/category.h"

namespace tovra {

struct HabitLists {
  std::vector<std::pair<std::string, std::int64_t>> topApps;     // largest first
  std::vector<std::pair<std::string, std::int64_t>> topDomains;  // largest first
  // The category of each name's first session that has one, for its colour.
  std::map<std::string, std::shared_ptr<const models::Category>> appCategories;
  std::map<std::string, std::shared_ptr<const models::Category>> domainCategories;
};

namespace report_habits {

// A session counts under its window's web domain when it has one, else under its application; sessions
// under a second are skipped.
HabitLists compute(const std::vector<models::AppSession>& sessions);

}  // namespace report_habits
}  // namespace tovra
