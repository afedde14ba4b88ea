// The task object the agent tools answer with: fixed key order, optional keys only when set, times as
// ISO-8601 text in the zone the task holds them (no offset for local times).
#pragma once

#include "app/models/task.h"
#include "app/services/mcp/json_text.h"

namespace tovra {

void writeMcpTask(JsonText& out, const models::Task& task);

}  // namespace tovra
