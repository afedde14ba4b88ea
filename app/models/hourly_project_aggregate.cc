#include "app/models/hourly_project_aggregate.h"

#include "app/models/record_adapter_impl.h"

namespace tovra::models {

const std::vector<FieldDescriptor<HourlyProjectAggregate>>& RecordTraits<HourlyProjectAggregate>::fields() {
  using R = HourlyProjectAggregate;
  static const std::vector<FieldDescriptor<R>> table = {
      {.name = "id", .member = &R::id, .localColumn = "id", .backendColumn = "id"},
      {.name = "userId", .member = &R::userId, .localColumn = "user_id", .backendColumn = "user_id"},
      {.name = "project", .member = &R::project, .localColumn = "project_Project_cask_id", .backendColumn = "project"},
      {.name = "projectId", .member = &R::projectId, .localColumn = "", .backendColumn = "project_id", .idOf = "project"},
      {.name = "hour", .member = &R::hour, .localColumn = "hour", .backendColumn = "hour"},
      {.name = "durationSeconds", .member = &R::durationSeconds, .localColumn = "duration_seconds", .backendColumn = "duration_seconds"},
  };
  return table;
}

template class RecordAdapter<HourlyProjectAggregate>;

}  // namespace tovra::models
