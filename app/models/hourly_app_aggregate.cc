#include "app/models/hourly_app_aggregate.h"

#include "app/models/record_adapter_impl.h"

namespace tovra::models {

const std::vector<FieldDescriptor<HourlyAppAggregate>>& RecordTraits<HourlyAppAggregate>::fields() {
  using R = HourlyAppAggregate;
  static const std::vector<FieldDescriptor<R>> table = {
      {.name = "id", .member = &R::id, .localColumn = "id", .backendColumn = "id"},
      {.name = "userId", .member = &R::userId, .localColumn = "user_id", .backendColumn = "user_id"},
      {.name = "appName", .member = &R::appName, .localColumn = "app_name", .backendColumn = "app_name"},
      {.name = "urlDomain", .member = &R::urlDomain, .localColumn = "url_domain", .backendColumn = "url_domain"},
      {.name = "category", .member = &R::category, .localColumn = "category_Category_cask_id", .backendColumn = "category"},
      {.name = "categoryId", .member = &R::categoryId, .localColumn = "", .backendColumn = "category_id", .idOf = "category"},
      {.name = "hour", .member = &R::hour, .localColumn = "hour", .backendColumn = "hour"},
      {.name = "durationSeconds", .member = &R::durationSeconds, .localColumn = "duration_seconds", .backendColumn = "duration_seconds"},
  };
  return table;
}

template class RecordAdapter<HourlyAppAggregate>;

}  // namespace tovra::models
