// The task object the agent tools answer with: fixed key order, optional keys only when set, times as
// ISO-8601 text in the zone the task holds them (no offset for local times).
#pragma once

#include <nlohmann/json.hpp>

#include "app/models/task.h"

namespace tovra {

nlohmann::ordered_json mcpTaskJson(const models::Task& task);

}  // namespace tovra
