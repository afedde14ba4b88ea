// TrackingRule: puts windows into a category when the application name, URL domain and window-title
// pattern that are present all match.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/core/time/date_time.h"
#include "app/models/category.h"

namespace tovra::models {

struct TrackingRule {
  std::optional<std::int64_t> caskId;  // local row key, set by the local store

  std::optional<std::string> id;
  std::optional<std::string> userId;
  std::optional<std::string> appName;
  std::optional<std::string> urlDomain;
  std::optional<std::string> windowTitleRegex;
  std::shared_ptr<const Category> category;  // required: a row without it cannot be read
  std::optional<std::int64_t> categoryId;    // backend only; defaults to category->id
  std::optional<DateTime> createdAt;         // absent on the rules this system creates
  std::optional<DateTime> updatedAt;
};

}  // namespace tovra::models
