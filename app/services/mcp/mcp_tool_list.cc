#include "app/services/mcp/mcp_tool_list.h"

#include <string>
#include <utility>
#include <vector>

namespace tovra {
namespace {

using nlohmann::ordered_json;

struct Property {
  const char* name;
  const char* type;
  const char* description;
};

constexpr const char* kTaskIdText = "The task id, as returned by list_tasks or list_backlog.";

ordered_json tool(const char* name, const char* description, std::vector<Property> properties,
                  std::vector<std::string> required) {
  ordered_json schemaProperties = ordered_json::object();
  for (const Property& p : properties) schemaProperties[p.name] = {{"type", p.type}, {"description", p.description}};
  ordered_json schema = {{"type", "object"}, {"properties", std::move(schemaProperties)}};
  if (!required.empty()) schema["required"] = required;
  return {{"name", name}, {"description", description}, {"inputSchema", std::move(schema)}};
}

ordered_json buildToolList() {
  ordered_json tools = ordered_json::array();
  tools.push_back(tool("list_tasks",
                       "Lists the tasks planned on a given day (default: today) — the day's schedule with start/end "
                       "times, status, and completion state.",
                       {{"date", "string", "Day to list, in YYYY-MM-DD (local time). Defaults to today."}}, {}));
  tools.push_back(tool("list_backlog", "Lists backlog tasks — captured but not yet planned onto a day.", {}, {}));
  tools.push_back(tool("create_task", "Creates a new task in the backlog.",
                       {{"title", "string", "Short task title."},
                        {"notes", "string", "Optional details."},
                        {"estimated_duration_minutes", "integer", "Optional planned duration used when scheduling."}},
                       {"title"}));
  tools.push_back(tool("schedule_task",
                       "Plans a task onto the calendar at a specific time. A backlog task is scheduled as an "
                       "independent copy (the backlog original stays reusable); an already-scheduled task is "
                       "moved/resized in place.",
                       {{"task_id", "string", kTaskIdText},
                        {"start", "string", "Block start, ISO-8601 local date-time."},
                        {"end", "string",
                         "Block end, ISO-8601 local date-time. Omit to derive from duration_minutes or the task "
                         "estimate (default 30 minutes)."},
                        {"duration_minutes", "integer", "Block length when no end is given."}},
                       {"task_id", "start"}));
  tools.push_back(tool("complete_task", "Marks a task as done, stamping its completion time.",
                       {{"task_id", "string", kTaskIdText}}, {"task_id"}));
  tools.push_back(tool("reopen_task", "Moves a completed task back to scheduled, keeping its time block.",
                       {{"task_id", "string", kTaskIdText}}, {"task_id"}));
  tools.push_back(tool("unschedule_task", "Removes a task from the calendar and returns it to the backlog.",
                       {{"task_id", "string", kTaskIdText}}, {"task_id"}));
  tools.push_back(tool("delete_task", "Deletes a task permanently.", {{"task_id", "string", kTaskIdText}},
                       {"task_id"}));
  return tools;
}

}  // namespace

const ordered_json& mcpToolList() {
  static const ordered_json tools = buildToolList();
  return tools;
}

}  // namespace tovra
