#include "app/models/hourly_category_aggregate.h"

#include "app/models/record_adapter_impl.h"

namespace tovra::models {

const std::vector<FieldDescriptor<HourlyCategoryAggregate>>& RecordTraits<HourlyCategoryAggregate>::fields() {
  using R = HourlyCategoryAggregate;
  static const std::vector<FieldDescriptor<R>> table = {
      {.name = "id", .member = &R::id, .localColumn = "id", .backendColumn = "id"},
      {.name = "userId", .member = &R::userId, .localColumn = "user_id", .backendColumn = "user_id"},
      {.name = "category", .member = &R::category, .localColumn = "category_Category_cask_id", .backendColumn = "category"},
      {.name = "categoryId", .member = &R::categoryId, .localColumn = "", .backendColumn = "category_id", .idOf = "category"},
      {.name = "hour", .member = &R::hour, .localColumn = "hour", .backendColumn = "hour"},
      {.name = "durationSeconds", .member = &R::durationSeconds, .localColumn = "duration_seconds", .backendColumn = "duration_seconds"},
      // The column joined the table later; rows written before it hold NULL.
      {.name = "switchCount", .member = &R::switchCount, .localColumn = "switch_count", .backendColumn = "switch_count", .flags = kLocalNullReadsZero},
  };
  return table;
}

template class RecordAdapter<HourlyCategoryAggregate>;

}  // namespace tovra::models
