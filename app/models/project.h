// Project: a project that sessions and tasks can belong to. A change (archiving included) writes a new
// record with the same id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/time/date_time.h"

namespace tovra::models {

struct Project {
  std::optional<std::int64_t> caskId;  // local row key, set by the local store

  std::optional<std::string> id;
  std::optional<std::string> userId;
  std::string displayName;
  std::string colorHex;
  std::optional<std::string> clientName;
  bool isBillable = false;
  bool archived = false;
  std::optional<DateTime> createdAt;  // local wall-clock, carried over by every change
  std::optional<DateTime> updatedAt;  // local wall-clock
};

}  // namespace tovra::models
