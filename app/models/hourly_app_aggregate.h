// HourlyAppAggregate: tracked seconds of one 15-minute block by application and domain.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/core/time/date_time.h"
#include "app/models/category.h"

namespace tovra::models {

struct HourlyAppAggregate {
  std::optional<std::int64_t> caskId;  // local row key, set by the local store

  std::optional<std::string> id;  // name-based UUID
  std::optional<std::string> userId;
  std::string appName;
  std::optional<std::string> urlDomain;  // browsers only
  std::shared_ptr<const Category> category;
  std::optional<std::int64_t> categoryId;  // backend only; defaults to category->id
  DateTime hour;                           // UTC start of the 15-minute block
  std::int64_t durationSeconds = 0;
};

}  // namespace tovra::models
