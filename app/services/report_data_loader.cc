#include "app/services/report_data_loader.h"

#include <chrono>

#include "app/services/report_aggregates.h"
#include "app/store/app_repository.h"

namespace tovra {

namespace {

// The range as a half-open window: its end is its last millisecond, so the window stops one later.
RecordQuery within(const ReportRange& range, const char* field, TimeCondition::Compare compare) {
  RecordQuery query;
  query.withinTime({.field = field, .from = range.start, .to = range.end + std::chrono::milliseconds(1), .compare = compare});
  return query;
}

}  // namespace

Task<ReportData> loadReportData(std::shared_ptr<AppRepository> repository, ReportRange current, ReportRange previous,
                                std::shared_ptr<const std::vector<models::AppSession>> todaySessions, DateTime now) {
  static const std::vector<models::AppSession> kNone;
  const std::vector<models::AppSession>& today = todaySessions ? *todaySessions : kNone;
  // Block starts are UTC instants; session starts are local wall clocks, counted by their reading.
  using Compare = TimeCondition::Compare;
  const RecordQuery currentBlocks = within(current, "hour", Compare::instant);
  const RecordQuery previousBlocks = within(previous, "hour", Compare::instant);
  const RecordQuery currentStarts = within(current, "startTime", Compare::wallClock);
  auto currentRows = co_await repository->get<models::HourlyCategoryAggregate>(currentBlocks, ReadPolicy::localOnly);
  auto previousRows = co_await repository->get<models::HourlyCategoryAggregate>(previousBlocks, ReadPolicy::localOnly);
  ReportData data;
  data.currentAggs = report_aggregates::forRange(currentRows, current, today, now);
  data.previousAggs = report_aggregates::forRange(previousRows, previous, today, now);
  auto sessions = co_await repository->get<models::AppSession>(currentStarts, ReadPolicy::localOnly);
  data.currentSessions = report_aggregates::sessionsForRange(sessions, current);
  co_return data;
}

}  // namespace tovra
