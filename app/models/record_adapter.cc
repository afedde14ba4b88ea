#include "app/models/record_adapter.h"

#include "app/models/record_adapter_impl.h"

namespace tovra::models {

std::string_view recordTypeName(RecordType type) {
  switch (type) {
    case RecordType::AppSession: return "AppSession";
    case RecordType::CategorizationRequest: return "CategorizationRequest";
    case RecordType::Category: return "Category";
    case RecordType::DailySummary: return "DailySummary";
    case RecordType::FeedbackEntry: return "FeedbackEntry";
    case RecordType::HourlyAppAggregate: return "HourlyAppAggregate";
    case RecordType::HourlyCategoryAggregate: return "HourlyCategoryAggregate";
    case RecordType::HourlyProjectAggregate: return "HourlyProjectAggregate";
    case RecordType::Project: return "Project";
    case RecordType::ProjectAssignmentRule: return "ProjectAssignmentRule";
    case RecordType::Task: return "Task";
    case RecordType::TrackingRule: return "TrackingRule";
    case RecordType::UserCategorySetting: return "UserCategorySetting";
  }
  return "";
}

std::optional<std::string_view> AdapterDescription::localColumnOf(std::string_view field) const {
  for (const auto& f : localFields)
    if (f.field == field) return f.column;
  return std::nullopt;
}

std::optional<std::string_view> AdapterDescription::backendColumnOf(std::string_view field) const {
  for (const auto& f : backendFields)
    if (f.field == field) return f.column;
  return std::nullopt;
}

const std::vector<const AdapterDescription*>& recordAdapterDescriptions() {
  static const std::vector<const AdapterDescription*> all = [] {
    std::vector<const AdapterDescription*> list;
    for (RecordType type : kAllRecordTypes)
      list.push_back(visitRecordType(type, []<class R>(std::type_identity<R>) { return &RecordAdapter<R>::description(); }));
    return list;
  }();
  return all;
}

const AdapterDescription& adapterDescription(RecordType type) {
  return *recordAdapterDescriptions().at(static_cast<std::size_t>(type));
}

namespace record_detail {

void failRead(const ReadContext& at, std::string_view problem) {
  std::string message(at.record);
  if (!at.column.empty()) message += "." + std::string(at.column);
  message += ": ";
  message += problem;
  throw RecordReadError(message);
}

sqlite::Value timeToLocal(const std::optional<DateTime>& time) {
  if (!time) return nullptr;
  return time->toIso8601String();
}

std::optional<DateTime> parseTime(std::string_view text) { return DateTime::tryParse(text); }

}  // namespace record_detail
}  // namespace tovra::models
