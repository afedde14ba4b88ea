// AnyRecord: a record of any of the thirteen types. The alternatives are in RecordType order, so
// `static_cast<RecordType>(record.index())` names the type.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/models/app_session.h"
#include "app/models/categorization_request.h"
#include "app/models/category.h"
#include "app/models/daily_summary.h"
#include "app/models/feedback_entry.h"
#include "app/models/hourly_app_aggregate.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/models/hourly_project_aggregate.h"
#include "app/models/project.h"
#include "app/models/project_assignment_rule.h"
#include "app/models/record_type.h"
#include "app/models/task.h"
#include "app/models/tracking_rule.h"
#include "app/models/user_category_setting.h"

namespace tovra::models {

using AnyRecord = std::variant<AppSession, CategorizationRequest, Category, DailySummary, FeedbackEntry,
                               HourlyAppAggregate, HourlyCategoryAggregate, HourlyProjectAggregate, Project,
                               ProjectAssignmentRule, Task, TrackingRule, UserCategorySetting>;

inline RecordType recordTypeOf(const AnyRecord& record) { return static_cast<RecordType>(record.index()); }

template <class R>
inline constexpr RecordType recordTypeOf() {
  constexpr auto find = []<std::size_t... I>(std::index_sequence<I...>) {
    std::size_t index = 0;
    ((std::is_same_v<R, std::variant_alternative_t<I, AnyRecord>> ? (index = I, true) : false) || ...);
    return index;
  };
  constexpr std::size_t index = find(std::make_index_sequence<std::variant_size_v<AnyRecord>>());
  static_assert(std::is_same_v<R, std::variant_alternative_t<index, AnyRecord>>, "not a record type");
  return static_cast<RecordType>(index);
}

// Calls fn(std::type_identity<R>{}) with the record type R that `type` names.
template <class F>
auto visitRecordType(RecordType type, F&& fn) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    using Result = decltype(fn(std::type_identity<std::variant_alternative_t<0, AnyRecord>>{}));
    if constexpr (std::is_void_v<Result>) {
      ((static_cast<std::size_t>(type) == I ? (fn(std::type_identity<std::variant_alternative_t<I, AnyRecord>>{}), true)
                                            : false) ||
       ...);
    } else {
      std::optional<Result> result;
      ((static_cast<std::size_t>(type) == I
            ? (result.emplace(fn(std::type_identity<std::variant_alternative_t<I, AnyRecord>>{})), true)
            : false) ||
       ...);
      return std::move(*result);
    }
  }(std::make_index_sequence<std::variant_size_v<AnyRecord>>());
}

}  // namespace tovra::models
