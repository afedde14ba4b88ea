#include "app/services/mcp/mcp_task_server.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/core/async/capture_failure.h"
#include "app/core/ids/uuid.h"
#include "app/core/log/error_text.h"
#include "app/core/time/date_time.h"
#include "app/core/time/four_digit_year.h"
#include "app/models/task_estimate.h"
#include "app/services/mcp/mcp_exception.h"
#include "app/services/mcp/mcp_task_json.h"
#include "app/services/mcp/mcp_tool_list.h"
#include "app/services/tasks/task_service.h"

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;
using TaskRecord = models::Task;
using models::TaskStatus;
using models::boundedEstimate;

// A tool that could not do its work: answered as a tool result flagged isError.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr std::int64_t kDefaultBlockMinutes = 30;
constexpr std::int64_t kMaxBlockMinutes = models::kLongestTaskMinutes;

// The member, or null when it is absent or null.
const Json* member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

// An object member that may be absent or null (read as {}); anything else is invalid params.
Json objectMember(const Json& object, const char* key) {
  const Json* value = member(object, key);
  if (!value) return Json::object();
  if (!value->is_object())
    throw McpException(McpException::kInvalidParams, std::string("Invalid params: \"") + key + "\" must be an object");
  return *value;
}

std::optional<std::string> optionalText(const Json& arguments, const char* key) {
  const Json* value = member(arguments, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) throw ToolError(std::string(key) + " must be a string");
  return value->get<std::string>();
}

std::optional<std::int64_t> optionalInteger(const Json& arguments, const char* key) {
  const Json* value = member(arguments, key);
  if (!value) return std::nullopt;
  if (value->is_number_unsigned() &&
      value->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return static_cast<std::int64_t>(value->get<std::uint64_t>());
  if (value->is_number_integer() && !value->is_number_unsigned()) return value->get<std::int64_t>();
  throw ToolError(std::string(key) + " must be an integer");
}

std::string requireTaskId(const Json& arguments, const char* label) {
  const Json* value = member(arguments, "task_id");
  if (!value || !value->is_string() || value->get_ref<const std::string&>().empty())
    throw McpException(McpException::kInvalidParams, std::string(label) + " requires a task_id");
  return value->get<std::string>();
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The text of an argument as an error message quotes it.
std::string quotedArgument(const Json& value) {
  return value.is_string() ? quoted(value.get<std::string>())
                           : quoted(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::string dayText(int year, int month, int day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

std::string dumped(const Json& payload) { return payload.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json toolResult(std::string payload) {
  Json content = Json::object();
  content["type"] = "text";
  content["text"] = std::move(payload);
  Json result = Json::object();
  result["content"] = Json::array({std::move(content)});
  return result;
}

Json toolError(const std::string& message) {
  Json content = Json::object();
  content["type"] = "text";
  content["text"] = message;
  Json result = Json::object();
  result["content"] = Json::array({std::move(content)});
  result["isError"] = true;
  return result;
}

Json answer(Json id, Json result) {
  Json out = Json::object();
  out["jsonrpc"] = "2.0";
  out["id"] = std::move(id);
  out["result"] = std::move(result);
  return out;
}

Json errorAnswer(Json id, int code, const std::string& message) {
  Json error = Json::object();
  error["code"] = code;
  error["message"] = message;
  Json out = Json::object();
  out["jsonrpc"] = "2.0";
  out["id"] = std::move(id);
  out["error"] = std::move(error);
  return out;
}

Json initializeResult() {
  Json tools = Json::object();
  tools["listChanged"] = false;
  Json capabilities = Json::object();
  capabilities["tools"] = std::move(tools);
  Json serverInfo = Json::object();
  serverInfo["name"] = "tovra-tasks";
  serverInfo["title"] = "Tovra Daily Tasks";
  serverInfo["version"] = "1.0.0";
  Json result = Json::object();
  result["protocolVersion"] = McpTaskServer::kProtocolVersion;
  result["capabilities"] = std::move(capabilities);
  result["serverInfo"] = std::move(serverInfo);
  return result;
}

bool isKnownTool(const std::string& name) {
  const Json& tools = mcpToolList();
  return std::any_of(tools.begin(), tools.end(), [&](const Json& tool) { return tool["name"] == name; });
}

// {"tasks":[...]}, after any members `out` already has.
std::string withTaskArray(JsonText& out, const std::vector<TaskRecord>& tasks) {
  out.key("tasks").beginArray();
  for (const TaskRecord& task : tasks) writeMcpTask(out, task);
  return out.endArray().endObject().take();
}

std::string taskPayload(const TaskRecord& task) {
  JsonText out;
  out.beginObject().key("task");
  writeMcpTask(out, task);
  return out.endObject().take();
}

}  // namespace

McpTaskServer::McpTaskServer(TaskServiceAccessor taskService, std::function<void()> onChanged, IdGenerator newId)
    : _taskService(std::move(taskService)),
      _onChanged(std::move(onChanged)),
      _newId(newId ? std::move(newId) : IdGenerator([] { return Uuid::v4(); })) {}

std::shared_ptr<TaskService> McpTaskServer::_service() const {
  std::shared_ptr<TaskService> service = _taskService();
  if (!service) throw std::runtime_error("The task service is not available");
  return service;
}

Task<std::optional<McpTaskServer::Json>> McpTaskServer::handle(Json message) {
  const Json* idMember = message.is_object() && message.contains("id") ? &message["id"] : nullptr;
  Json id = idMember ? *idMember : Json(nullptr);
  const Json* method = message.is_object() && message.contains("method") ? &message["method"] : nullptr;
  if (!method || !method->is_string())
    co_return errorAnswer(std::move(id), McpException::kInvalidRequest, "Invalid request: missing method");
  std::string name = method->get<std::string>();
  if (name.starts_with("notifications/")) co_return std::nullopt;

  Captured<Json> outcome = co_await captureFailure(_dispatch(name, std::move(message)));
  if (!outcome.failure) co_return answer(std::move(id), std::move(*outcome.value));
  if (failureIs<McpException>(outcome.failure)) {
    int code = 0;
    std::string text;
    try {
      std::rethrow_exception(outcome.failure);
    } catch (const McpException& e) {
      code = e.code();
      text = e.what();
    }
    co_return errorAnswer(std::move(id), code, text);
  }
  co_return errorAnswer(std::move(id), McpException::kInternalError, "Internal error: " + errorText(outcome.failure));
}

Task<McpTaskServer::Json> McpTaskServer::_dispatch(std::string method, Json message) {
  if (method == "initialize") co_return initializeResult();
  if (method == "ping") co_return Json::object();
  if (method == "tools/list") {
    Json result = Json::object();
    result["tools"] = mcpToolList();
    co_return result;
  }
  if (method == "tools/call") {
    Json params = objectMember(message, "params");
    const Json* name = member(params, "name");
    if (!name || !name->is_string()) throw McpException(McpException::kInvalidParams, "Missing tool name");
    std::string toolName = name->get<std::string>();
    Json arguments = objectMember(params, "arguments");
    co_return co_await _callTool(std::move(toolName), std::move(arguments));
  }
  throw McpException(McpException::kMethodNotFound, "Method not found: " + method);
}

Task<McpTaskServer::Json> McpTaskServer::_callTool(std::string name, Json arguments) {
  if (!isKnownTool(name)) throw McpException(McpException::kInvalidParams, "Unknown tool: " + name);
  Captured<std::string> outcome = co_await captureFailure(_runTool(name, std::move(arguments)));
  if (!outcome.failure) co_return toolResult(std::move(*outcome.value));
  if (failureIs<McpException>(outcome.failure)) std::rethrow_exception(outcome.failure);
  co_return toolError(errorText(outcome.failure));
}

// The tool's payload; a ToolError or any other failure becomes a tool error, an McpException passes.
Task<std::string> McpTaskServer::_runTool(std::string name, Json arguments) {
  if (name == "list_tasks") co_return co_await _listTasks(std::move(arguments));
  if (name == "list_backlog") co_return co_await _listBacklog();
  if (name == "create_task") co_return co_await _createTask(std::move(arguments));
  if (name == "schedule_task") co_return co_await _scheduleTask(std::move(arguments));
  if (name == "delete_task") co_return co_await _deleteTask(std::move(arguments));
  co_return co_await _mutateById(std::move(name), std::move(arguments));
}

Task<std::string> McpTaskServer::_listTasks(Json arguments) {
  CivilFields day = DateTime::now().fields();
  if (const Json* date = member(arguments, "date")) {
    if (!date->is_string()) throw ToolError("date must be a string");
    std::optional<DateTime> parsed = tryParseFourDigitYear(date->get_ref<const std::string&>());
    if (!parsed) throw ToolError("Invalid date " + quoted(date->get<std::string>()) + " — expected YYYY-MM-DD format.");
    day = parsed->fields();  // UTC fields for a value with "Z" or an offset
  }
  // Local midnight to the next local midnight, so a 23- or 25-hour day is covered exactly.
  const DateTime from = DateTime::local(day.year, day.month, day.day);
  const DateTime to = DateTime::local(day.year, day.month, day.day + 1);
  std::vector<TaskRecord> tasks = co_await _service()->getTasksInRange(from, to);
  std::stable_sort(tasks.begin(), tasks.end(),
                   [](const TaskRecord& a, const TaskRecord& b) { return *a.scheduledStart < *b.scheduledStart; });
  JsonText out;
  out.beginObject().key("date").string(dayText(day.year, day.month, day.day));
  co_return withTaskArray(out, tasks);
}

Task<std::string> McpTaskServer::_listBacklog() {
  std::vector<TaskRecord> tasks = co_await _service()->getBacklog();
  JsonText out;
  out.beginObject();
  co_return withTaskArray(out, tasks);
}

Task<std::string> McpTaskServer::_createTask(Json arguments) {
  const Json* title = member(arguments, "title");
  if (!title || !title->is_string() || isBlank(title->get_ref<const std::string&>()))
    throw McpException(McpException::kInvalidParams, "create_task requires a title");
  std::optional<std::string> notes = optionalText(arguments, "notes");
  std::optional<std::int64_t> minutes = optionalInteger(arguments, "estimated_duration_minutes");
  if (minutes && boundedEstimate(minutes) != minutes)
    throw ToolError("estimated_duration_minutes must be from 1 to " + std::to_string(kMaxBlockMinutes) + ".");
  TaskRecord created = co_await _service()->createTask(title->get<std::string>(), std::move(notes), minutes);
  _onChanged();
  co_return taskPayload(created);
}

Task<std::string> McpTaskServer::_scheduleTask(Json arguments) {
  const std::string id = requireTaskId(arguments, "schedule_task");
  const Json* startArgument = member(arguments, "start");
  if (!startArgument || !startArgument->is_string())
    throw McpException(McpException::kInvalidParams, "schedule_task requires a start time");
  const std::string startText = startArgument->get<std::string>();
  std::shared_ptr<TaskService> service = _service();
  std::optional<TaskRecord> task = co_await service->getTaskById(id);
  if (!task) throw ToolError("No task found with id " + quoted(id) + ".");
  if (task->statusEnum() == TaskStatus::completed)
    throw ToolError("Task " + quoted(id) + " is completed — reopen it before rescheduling.");

  std::optional<DateTime> start = tryParseFourDigitYear(startText);
  if (!start) throw ToolError("Invalid start " + quoted(startText) + " — expected an ISO-8601 date-time.");
  std::optional<DateTime> end;
  if (const Json* endArgument = member(arguments, "end")) {
    if (endArgument->is_string()) end = tryParseFourDigitYear(endArgument->get_ref<const std::string&>());
    if (!end) throw ToolError("Invalid end " + quotedArgument(*endArgument) + " — expected an ISO-8601 date-time.");
  } else {
    const std::int64_t minutes = optionalInteger(arguments, "duration_minutes")
                                     .value_or(task->estimatedDurationMinutes.value_or(kDefaultBlockMinutes));
    if (minutes > kMaxBlockMinutes || minutes < -kMaxBlockMinutes) throw ToolError("The block length is out of range.");
    end = *start + std::chrono::minutes(minutes);
  }
  if (*end <= *start) throw ToolError("End time must be after the start time.");
  // An end given outright is held to the same bound as a length.
  if (*end - *start > std::chrono::minutes(kMaxBlockMinutes)) throw ToolError("The block length is out of range.");

  // Tasks hold local wall-clock times; a start given with an offset keeps its instant.
  const DateTime localStart = start->toLocal();
  const DateTime localEnd = end->toLocal();
  TaskRecord scheduled;
  if (task->statusEnum() == TaskStatus::backlog)
    scheduled = co_await service->scheduleTaskCopy(std::move(*task), localStart, localEnd, _newId());
  else
    scheduled = co_await service->scheduleTask(std::move(*task), localStart, localEnd);
  _onChanged();
  co_return taskPayload(scheduled);
}

Task<std::string> McpTaskServer::_mutateById(std::string name, Json arguments) {
  const std::string id = requireTaskId(arguments, "this tool");
  std::shared_ptr<TaskService> service = _service();
  std::optional<TaskRecord> task = co_await service->getTaskById(id);
  if (!task) throw ToolError("No task found with id " + quoted(id) + ".");
  TaskRecord changed;
  if (name == "complete_task")
    changed = co_await service->completeTask(std::move(*task));
  else if (name == "reopen_task")
    changed = co_await service->reopenTask(std::move(*task));
  else
    changed = co_await service->unscheduleTask(std::move(*task));
  _onChanged();
  co_return taskPayload(changed);
}

Task<std::string> McpTaskServer::_deleteTask(Json arguments) {
  const std::string id = requireTaskId(arguments, "delete_task");
  std::shared_ptr<TaskService> service = _service();
  std::optional<TaskRecord> task = co_await service->getTaskById(id);
  if (!task) throw ToolError("No task found with id " + quoted(id) + ".");
  co_await service->deleteTask(std::move(*task));
  _onChanged();
  Json payload = Json::object();
  payload["deleted"] = true;
  payload["task_id"] = id;
  co_return dumped(payload);
}

}  // namespace tovra
