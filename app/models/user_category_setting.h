// UserCategorySetting: one user's focus, work and distraction flags laid over a shared category.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/time/date_time.h"

namespace tovra::models {

struct UserCategorySetting {
  std::optional<std::int64_t> caskId;  // local row key, set by the local store

  std::optional<std::string> id;
  std::optional<std::string> userId;
  std::int64_t categoryId = 0;  // a plain column on both sides, not an association
  bool isWorkCategory = false;
  bool isFocusCategory = false;
  bool isDistractionCategory = false;
  std::optional<DateTime> createdAt;
  std::optional<DateTime> updatedAt;
};

}  // namespace tovra::models
