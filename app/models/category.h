// Category: the classification vocabulary. Categories come from the backend; the local table holds the
// copies the store has read and any category written along with a record that refers to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovra::models {

struct Category {
  std::optional<std::int64_t> caskId;  // local row key, set by the local store

  std::optional<std::int64_t> id;  // assigned by the backend
  std::optional<std::string> userId;
  std::string displayName;
  std::string colorHex;  // "#8395a7"; readers also accept the digits without "#"
  bool isFocusCategory = false;
  bool isWorkCategory = false;
  bool enableIdleDetection = false;
  bool isDistractionCategory = false;

  // Ids with a fixed meaning everywhere.
  static constexpr std::int64_t kMiscellaneousId = 9;
  static constexpr std::int64_t kDoNotTrackId = 10;

  // The record the rule engine falls back to when the local table has no "miscellaneous" category.
  static Category builtInMiscellaneous() {
    return Category{.id = kMiscellaneousId,
                    .displayName = "Miscellaneous",
                    .colorHex = "#8395a7",
                    .enableIdleDetection = true};
  }
};

}  // namespace tovra::models
