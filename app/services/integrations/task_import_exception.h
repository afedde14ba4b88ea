// TaskImportException: why an outside task source could not list its items or take a credential.
#pragma once

#include <stdexcept>
#include <string>

namespace tovra {

enum class TaskImportErrorType { unauthorized, api, offline };

inline const char* taskImportErrorTypeName(TaskImportErrorType type) {
  switch (type) {
    case TaskImportErrorType::unauthorized: return "unauthorized";
    case TaskImportErrorType::api: return "api";
    case TaskImportErrorType::offline: return "offline";
  }
  return "api";
}

class TaskImportException : public std::runtime_error {
 public:
  TaskImportException(TaskImportErrorType type, const std::string& message)
      : std::runtime_error(message), _type(type) {}
  TaskImportErrorType type() const { return _type; }
  // "TaskImportException(unauthorized): <name> is not connected"
  std::string toString() const {
    return std::string("TaskImportException(") + taskImportErrorTypeName(_type) + "): " + what();
  }

 private:
  TaskImportErrorType _type;
};

}  // namespace tovra
