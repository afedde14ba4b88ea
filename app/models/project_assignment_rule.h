// ProjectAssignmentRule: the project counterpart of TrackingRule.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/core/time/date_time.h"
#include "app/models/project.h"

namespace tovra::models {

struct ProjectAssignmentRule {
  std::optional<std::int64_t> caskId;  // local row key, set by the local store

  std::optional<std::string> id;
  std::optional<std::string> userId;
  std::optional<std::string> appName;
  std::optional<std::string> urlDomain;
  std::optional<std::string> windowTitleRegex;
  std::shared_ptr<const Project> project;  // required: a row without it cannot be read
  std::optional<std::string> projectId;    // backend only; defaults to project->id
  std::optional<DateTime> createdAt;
  std::optional<DateTime> updatedAt;
};

}  // namespace tovra::models
