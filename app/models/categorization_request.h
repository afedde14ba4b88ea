// CategorizationRequest: asks the backend to classify a window no rule matched. The one record without
// a user; its id is name-based so repeated requests for one window name one row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/time/date_time.h"

namespace tovra::models {

struct CategorizationRequest {
  std::optional<std::int64_t> caskId;  // local row key, set by the local store

  std::optional<std::string> id;
  std::optional<std::string> appName;
  std::optional<std::string> urlDomain;
  std::optional<std::string> windowTitle;
  std::optional<DateTime> createdAt;  // local wall-clock
};

}  // namespace tovra::models
