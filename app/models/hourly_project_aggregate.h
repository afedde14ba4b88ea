// HourlyProjectAggregate: tracked seconds of one 15-minute block by project.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/core/time/date_time.h"
#include "app/models/project.h"

namespace tovra::models {

struct HourlyProjectAggregate {
  std::optional<std::int64_t> caskId;  // local row key, set by the local store

  std::optional<std::string> id;  // name-based UUID
  std::optional<std::string> userId;
  std::shared_ptr<const Project> project;
  std::optional<std::string> projectId;  // backend only; defaults to project->id
  DateTime hour;                         // UTC start of the 15-minute block
  std::int64_t durationSeconds = 0;
};

}  // namespace tovra::models
