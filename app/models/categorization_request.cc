#include "app/models/categorization_request.h"

#include "app/models/record_adapter_impl.h"

namespace tovra::models {

const std::vector<FieldDescriptor<CategorizationRequest>>& RecordTraits<CategorizationRequest>::fields() {
  using R = CategorizationRequest;
  static const std::vector<FieldDescriptor<R>> table = {
      {.name = "id", .member = &R::id, .localColumn = "id", .backendColumn = "id"},
      {.name = "appName", .member = &R::appName, .localColumn = "app_name", .backendColumn = "app_name"},
      {.name = "urlDomain", .member = &R::urlDomain, .localColumn = "url_domain", .backendColumn = "url_domain"},
      {.name = "windowTitle", .member = &R::windowTitle, .localColumn = "window_title", .backendColumn = "window_title"},
      {.name = "createdAt", .member = &R::createdAt, .localColumn = "created_at", .backendColumn = "created_at"},
  };
  return table;
}

template class RecordAdapter<CategorizationRequest>;

}  // namespace tovra::models
