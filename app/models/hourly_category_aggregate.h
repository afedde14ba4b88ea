// HourlyCategoryAggregate: tracked seconds and switches of one 15-minute block by category.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/core/time/date_time.h"
#include "app/models/category.h"

namespace tovra::models {

struct HourlyCategoryAggregate {
  std::optional<std::int64_t> caskId;  // local row key, set by the local store

  std::optional<std::string> id;  // name-based UUID
  std::optional<std::string> userId;
  std::shared_ptr<const Category> category;
  std::optional<std::int64_t> categoryId;  // backend only; defaults to category->id
  DateTime hour;                           // UTC start of the 15-minute block
  std::int64_t durationSeconds = 0;
  // Local rows written before the column existed hold NULL, which reads as 0.
  std::int64_t switchCount = 0;
};

}  // namespace tovra::models
