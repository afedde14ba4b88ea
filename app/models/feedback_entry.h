// FeedbackEntry: one message the user sent from the feedback panel.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/time/date_time.h"

namespace tovra::models {

enum class FeedbackCategory { bug, idea, other };

inline constexpr std::array<FeedbackCategory, 3> kFeedbackCategories = {FeedbackCategory::bug, FeedbackCategory::idea,
                                                                        FeedbackCategory::other};

// The stored name: "bug", "idea" or "other".
std::string_view feedbackCategoryName(FeedbackCategory category);

struct FeedbackEntry {
  std::optional<std::int64_t> caskId;  // local row key, set by the local store

  std::optional<std::string> id;
  std::optional<std::string> userId;
  std::string category;  // a FeedbackCategory name
  std::string message;   // trimmed, never empty
  // The three context fields are present only when the user chose to include context.
  std::optional<std::string> appVersion;
  std::optional<std::string> platform;
  std::optional<std::string> environment;
  std::optional<DateTime> createdAt;
};

}  // namespace tovra::models
