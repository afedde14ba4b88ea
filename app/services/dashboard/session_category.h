// The category a session counts under on the dashboard: its own category, replaced by the effective
// category of the same id when the map has one. A session without a category, or whose category has
// no id, counts under none.
#pragma once

#include <cstdint>
#include <optional>

#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/services/sessions/category_map.h"

namespace tovra {

struct SessionCategory {
  std::int64_t id = 0;
  const models::Category* category = nullptr;  // valid while the session and the map are
};

std::optional<SessionCategory> sessionCategory(const models::AppSession& session, const CategoryMap* categories);

// The session's seconds when it counts (at least one second), else 0.
std::int64_t countedSeconds(const models::AppSession& session);

}  // namespace tovra
