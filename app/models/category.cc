#include "app/models/category.h"

#include "app/models/record_adapter_impl.h"

namespace tovra::models {

const std::vector<FieldDescriptor<Category>>& RecordTraits<Category>::fields() {
  using R = Category;
  static const std::vector<FieldDescriptor<R>> table = {
      {.name = "id", .member = &R::id, .localColumn = "id", .backendColumn = "id"},
      {.name = "userId", .member = &R::userId, .localColumn = "user_id", .backendColumn = "user_id"},
      {.name = "displayName", .member = &R::displayName, .localColumn = "display_name", .backendColumn = "display_name"},
      {.name = "colorHex", .member = &R::colorHex, .localColumn = "color_hex", .backendColumn = "color_hex"},
      {.name = "isFocusCategory", .member = &R::isFocusCategory, .localColumn = "is_focus_category", .backendColumn = "is_focus_category"},
      {.name = "isWorkCategory", .member = &R::isWorkCategory, .localColumn = "is_work_category", .backendColumn = "is_work_category"},
      {.name = "enableIdleDetection", .member = &R::enableIdleDetection, .localColumn = "enable_idle_detection", .backendColumn = "enable_idle_detection"},
      {.name = "isDistractionCategory", .member = &R::isDistractionCategory, .localColumn = "is_distraction_category", .backendColumn = "is_distraction_category"},
  };
  return table;
}

template class RecordAdapter<Category>;

}  // namespace tovra::models
