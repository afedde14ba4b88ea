#include "app/models/app_session.h"

#include "app/models/record_adapter_impl.h"

namespace tovra::models {

const std::vector<FieldDescriptor<AppSession>>& RecordTraits<AppSession>::fields() {
  using R = AppSession;
  static const std::vector<FieldDescriptor<R>> table = {
      {.name = "id", .member = &R::id, .localColumn = "id", .backendColumn = "id"},
      {.name = "userId", .member = &R::userId, .localColumn = "user_id", .backendColumn = "user_id"},
      {.name = "appName", .member = &R::appName, .localColumn = "app_name", .backendColumn = "app_name"},
      {.name = "windowTitle", .member = &R::windowTitle, .localColumn = "window_title", .backendColumn = "window_title"},
      {.name = "category", .member = &R::category, .localColumn = "category_Category_cask_id", .backendColumn = "category"},
      {.name = "categoryId", .member = &R::categoryId, .localColumn = "", .backendColumn = "category_id", .idOf = "category"},
      {.name = "project", .member = &R::project, .localColumn = "project_Project_cask_id", .backendColumn = "project"},
      {.name = "projectId", .member = &R::projectId, .localColumn = "", .backendColumn = "project_id", .idOf = "project"},
      {.name = "startTime", .member = &R::startTime, .localColumn = "start_time", .backendColumn = "start_time"},
      {.name = "endTime", .member = &R::endTime, .localColumn = "end_time", .backendColumn = "end_time"},
      {.name = "durationSeconds", .member = &R::durationSeconds, .localColumn = "duration_seconds", .backendColumn = "duration_seconds"},
  };
  return table;
}

template class RecordAdapter<AppSession>;

}  // namespace tovra::models
