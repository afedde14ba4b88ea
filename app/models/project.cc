#include "app/models/project.h"

#include "app/models/record_adapter_impl.h"

namespace tovra::models {

const std::vector<FieldDescriptor<Project>>& RecordTraits<Project>::fields() {
  using R = Project;
  static const std::vector<FieldDescriptor<R>> table = {
      {.name = "id", .member = &R::id, .localColumn = "id", .backendColumn = "id"},
      {.name = "userId", .member = &R::userId, .localColumn = "user_id", .backendColumn = "user_id"},
      {.name = "displayName", .member = &R::displayName, .localColumn = "display_name", .backendColumn = "display_name"},
      {.name = "colorHex", .member = &R::colorHex, .localColumn = "color_hex", .backendColumn = "color_hex"},
      {.name = "clientName", .member = &R::clientName, .localColumn = "client_name", .backendColumn = "client_name"},
      {.name = "isBillable", .member = &R::isBillable, .localColumn = "is_billable", .backendColumn = "is_billable"},
      {.name = "archived", .member = &R::archived, .localColumn = "archived", .backendColumn = "archived"},
      {.name = "createdAt", .member = &R::createdAt, .localColumn = "created_at", .backendColumn = "created_at"},
      {.name = "updatedAt", .member = &R::updatedAt, .localColumn = "updated_at", .backendColumn = "updated_at"},
  };
  return table;
}

template class RecordAdapter<Project>;

}  // namespace tovra::models
