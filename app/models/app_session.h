// AppSession: one stretch of time during which one application window was in front of the user.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/core/time/date_time.h"
#include "app/models/category.h"
#include "app/models/project.h"

namespace tovra::models {

struct AppSession {
  std::optional<std::int64_t> caskId;  // local row key, set by the local store

  std::optional<std::string> id;  // random UUID given by the tracker
  std::optional<std::string> userId;
  std::string appName;
  std::optional<std::string> windowTitle;
  std::shared_ptr<const Category> category;
  std::optional<std::int64_t> categoryId;  // backend only; defaults to category->id
  std::shared_ptr<const Project> project;
  std::optional<std::string> projectId;  // backend only; defaults to project->id
  DateTime startTime;                    // local wall-clock
  std::optional<DateTime> endTime;       // absent while the session runs
  std::optional<std::int64_t> durationSeconds;
};

}  // namespace tovra::models
