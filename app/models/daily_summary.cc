#include "app/models/daily_summary.h"

#include <cstdio>

#include "app/core/ids/uuid.h"
#include "app/models/record_adapter_impl.h"

namespace tovra::models {

const std::vector<FieldDescriptor<DailySummary>>& RecordTraits<DailySummary>::fields() {
  using R = DailySummary;
  static const std::vector<FieldDescriptor<R>> table = {
      {.name = "id", .member = &R::id, .localColumn = "id", .backendColumn = "id"},
      {.name = "userId", .member = &R::userId, .localColumn = "user_id", .backendColumn = "user_id"},
      {.name = "date", .member = &R::date, .localColumn = "date", .backendColumn = "date"},
      {.name = "efficiencyScore", .member = &R::efficiencyScore, .localColumn = "efficiency_score", .backendColumn = "efficiency_score"},
      {.name = "focusSeconds", .member = &R::focusSeconds, .localColumn = "focus_seconds", .backendColumn = "focus_seconds"},
      {.name = "switchCount", .member = &R::switchCount, .localColumn = "switch_count", .backendColumn = "switch_count"},
      {.name = "meetingSeconds", .member = &R::meetingSeconds, .localColumn = "meeting_seconds", .backendColumn = "meeting_seconds"},
  };
  return table;
}

template class RecordAdapter<DailySummary>;

std::string dailySummaryId(std::string_view userId, std::string_view dateKey) {
  std::string name = "tovra:daily_summary:";
  name.append(userId).append(":").append(dateKey);
  return Uuid::v5(Uuid::namespaceUrl, name);
}

std::string dailySummaryId(std::string_view userId, const DateTime& day) {
  const CivilFields f = day.fields();
  char key[16];
  std::snprintf(key, sizeof key, "%04d-%02d-%02d", f.year, f.month, f.day);
  return dailySummaryId(userId, std::string_view(key));
}

}  // namespace tovra::models
