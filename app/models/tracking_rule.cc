#include "app/models/tracking_rule.h"

#include "app/models/record_adapter_impl.h"

namespace tovra::models {

const std::vector<FieldDescriptor<TrackingRule>>& RecordTraits<TrackingRule>::fields() {
  using R = TrackingRule;
  static const std::vector<FieldDescriptor<R>> table = {
      {.name = "id", .member = &R::id, .localColumn = "id", .backendColumn = "id"},
      {.name = "userId", .member = &R::userId, .localColumn = "user_id", .backendColumn = "user_id"},
      {.name = "appName", .member = &R::appName, .localColumn = "app_name", .backendColumn = "app_name"},
      {.name = "urlDomain", .member = &R::urlDomain, .localColumn = "url_domain", .backendColumn = "url_domain"},
      {.name = "windowTitleRegex", .member = &R::windowTitleRegex, .localColumn = "window_title_regex", .backendColumn = "window_title_regex"},
      {.name = "category", .member = &R::category, .localColumn = "category_Category_cask_id", .backendColumn = "category", .flags = kRequiredAssociation},
      {.name = "categoryId", .member = &R::categoryId, .localColumn = "", .backendColumn = "category_id", .idOf = "category"},
      {.name = "createdAt", .member = &R::createdAt, .localColumn = "created_at", .backendColumn = "created_at"},
      {.name = "updatedAt", .member = &R::updatedAt, .localColumn = "updated_at", .backendColumn = "updated_at"},
  };
  return table;
}

template class RecordAdapter<TrackingRule>;

}  // namespace tovra::models
