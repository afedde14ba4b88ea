// McpTaskServer: the protocol side of the local agent server. It answers one decoded JSON-RPC message
// at a time ("initialize", "ping", "tools/list", "tools/call") and offers eight task tools that read and
// change tasks through the task service, so an agent's change is the calendar's change, pushes included.
//
// handle() never fails: protocol errors become JSON-RPC error answers, a tool's own failure becomes a
// tool result flagged isError. Notifications are never answered. After each successful change the
// refresh callback runs so open screens read again. UI thread only; calls may interleave at their waits.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/core/async/task.h"

namespace tovra {

class TaskService;

class McpTaskServer {
 public:
  using Json = nlohmann::ordered_json;
  // Called at each use, so a task service made again later is the one used.
  using TaskServiceAccessor = std::function<std::shared_ptr<TaskService>()>;
  using IdGenerator = std::function<std::string()>;

  static constexpr const char* kProtocolVersion = "2025-06-18";

  // `newId` names scheduled copies; random version-4 UUIDs when not given.
  McpTaskServer(TaskServiceAccessor taskService, std::function<void()> onChanged, IdGenerator newId = {});

  // The answer object, or none for a notification.
  Task<std::optional<Json>> handle(Json message);

 private:
  Task<Json> _dispatch(std::string method, Json message);
  Task<Json> _callTool(std::string name, Json arguments);
  // The tools give their payload as JSON text: list_tasks is asked for often enough that building a
  // tree of each task first would cost more than the rest of the answer.
  Task<std::string> _runTool(std::string name, Json arguments);

  Task<std::string> _listTasks(Json arguments);
  Task<std::string> _listBacklog();
  Task<std::string> _createTask(Json arguments);
  Task<std::string> _scheduleTask(Json arguments);
  Task<std::string> _mutateById(std::string name, Json arguments);
  Task<std::string> _deleteTask(Json arguments);

  std::shared_ptr<TaskService> _service() const;

  TaskServiceAccessor _taskService;
  std::function<void()> _onChanged;
  IdGenerator _newId;
};

}  // namespace tovra
