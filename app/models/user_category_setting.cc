#include "app/models/user_category_setting.h"

#include "app/models/record_adapter_impl.h"

namespace tovra::models {

const std::vector<FieldDescriptor<UserCategorySetting>>& RecordTraits<UserCategorySetting>::fields() {
  using R = UserCategorySetting;
  static const std::vector<FieldDescriptor<R>> table = {
      {.name = "id", .member = &R::id, .localColumn = "id", .backendColumn = "id"},
      {.name = "userId", .member = &R::userId, .localColumn = "user_id", .backendColumn = "user_id"},
      {.name = "categoryId", .member = &R::categoryId, .localColumn = "category_id", .backendColumn = "category_id"},
      {.name = "isWorkCategory", .member = &R::isWorkCategory, .localColumn = "is_work_category", .backendColumn = "is_work_category"},
      {.name = "isFocusCategory", .member = &R::isFocusCategory, .localColumn = "is_focus_category", .backendColumn = "is_focus_category"},
      {.name = "isDistractionCategory", .member = &R::isDistractionCategory, .localColumn = "is_distraction_category", .backendColumn = "is_distraction_category"},
      {.name = "createdAt", .member = &R::createdAt, .localColumn = "created_at", .backendColumn = "created_at"},
      {.name = "updatedAt", .member = &R::updatedAt, .localColumn = "updated_at", .backendColumn = "updated_at"},
  };
  return table;
}

template class RecordAdapter<UserCategorySetting>;

}  // namespace tovra::models
