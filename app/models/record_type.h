// The thirteen record types, in the order of the adapter registries.
//
// The records and view models live in tovra::models: the record `Task` would otherwise collide with the
// coroutine type tovra::Task<T>.
#pragma once

#include <array>
#include <string_view>

namespace tovra::models {

enum class RecordType {
  AppSession,
  CategorizationRequest,
  Category,
  DailySummary,
  FeedbackEntry,
  HourlyAppAggregate,
  HourlyCategoryAggregate,
  HourlyProjectAggregate,
  Project,
  ProjectAssignmentRule,
  Task,
  TrackingRule,
  UserCategorySetting,
};

inline constexpr std::array<RecordType, 13> kAllRecordTypes = {
    RecordType::AppSession,         RecordType::CategorizationRequest,   RecordType::Category,
    RecordType::DailySummary,       RecordType::FeedbackEntry,           RecordType::HourlyAppAggregate,
    RecordType::HourlyCategoryAggregate, RecordType::HourlyProjectAggregate, RecordType::Project,
    RecordType::ProjectAssignmentRule, RecordType::Task,                 RecordType::TrackingRule,
    RecordType::UserCategorySetting,
};

// The class name, which is also the local table name ("AppSession").
std::string_view recordTypeName(RecordType type);

}  // namespace tovra::models
