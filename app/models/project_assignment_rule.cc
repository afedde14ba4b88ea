#include "app/models/project_assignment_rule.h"

#include "app/models/record_adapter_impl.h"

namespace tovra::models {

const std::vector<FieldDescriptor<ProjectAssignmentRule>>& RecordTraits<ProjectAssignmentRule>::fields() {
  using R = ProjectAssignmentRule;
  static const std::vector<FieldDescriptor<R>> table = {
      {.name = "id", .member = &R::id, .localColumn = "id", .backendColumn = "id"},
      {.name = "userId", .member = &R::userId, .localColumn = "user_id", .backendColumn = "user_id"},
      {.name = "appName", .member = &R::appName, .localColumn = "app_name", .backendColumn = "app_name"},
      {.name = "urlDomain", .member = &R::urlDomain, .localColumn = "url_domain", .backendColumn = "url_domain"},
      {.name = "windowTitleRegex", .member = &R::windowTitleRegex, .localColumn = "window_title_regex", .backendColumn = "window_title_regex"},
      {.name = "project", .member = &R::project, .localColumn = "project_Project_cask_id", .backendColumn = "project", .flags = kRequiredAssociation},
      {.name = "projectId", .member = &R::projectId, .localColumn = "", .backendColumn = "project_id", .idOf = "project"},
      {.name = "createdAt", .member = &R::createdAt, .localColumn = "created_at", .backendColumn = "created_at"},
      {.name = "updatedAt", .member = &R::updatedAt, .localColumn = "updated_at", .backendColumn = "updated_at"},
  };
  return table;
}

template class RecordAdapter<ProjectAssignmentRule>;

}  // namespace tovra::models
