#include "app/models/task_estimate.h"

#include <algorithm>

namespace tovra::models {

std::optional<std::int64_t> boundedEstimate(std::optional<std::int64_t> minutes) {
  if (!minutes) return std::nullopt;
  return std::clamp<std::int64_t>(*minutes, 1, kLongestTaskMinutes);
}

}  // namespace tovra::models
