#include "app/models/feedback_entry.h"

#include "app/models/record_adapter_impl.h"

namespace tovra::models {

std::string_view feedbackCategoryName(FeedbackCategory category) {
  switch (category) {
    case FeedbackCategory::bug: return "bug";
    case FeedbackCategory::idea: return "idea";
    case FeedbackCategory::other: return "other";
  }
  return "other";
}

const std::vector<FieldDescriptor<FeedbackEntry>>& RecordTraits<FeedbackEntry>::fields() {
  using R = FeedbackEntry;
  static const std::vector<FieldDescriptor<R>> table = {
      {.name = "id", .member = &R::id, .localColumn = "id", .backendColumn = "id"},
      {.name = "userId", .member = &R::userId, .localColumn = "user_id", .backendColumn = "user_id"},
      {.name = "category", .member = &R::category, .localColumn = "category", .backendColumn = "category"},
      {.name = "message", .member = &R::message, .localColumn = "message", .backendColumn = "message"},
      {.name = "appVersion", .member = &R::appVersion, .localColumn = "app_version", .backendColumn = "app_version"},
      {.name = "platform", .member = &R::platform, .localColumn = "platform", .backendColumn = "platform"},
      {.name = "environment", .member = &R::environment, .localColumn = "environment", .backendColumn = "environment"},
      {.name = "createdAt", .member = &R::createdAt, .localColumn = "created_at", .backendColumn = "created_at"},
  };
  return table;
}

template class RecordAdapter<FeedbackEntry>;

}  // namespace tovra::models
