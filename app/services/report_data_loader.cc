#include "app/services/report_data_loader.h"

#include "app/services/report_aggregates.h"
#include "app/store/app_repository.h"

namespace tovra {

Task<ReportData> loadReportData(std::shared_ptr<AppRepository> repository, ReportRange current, ReportRange previous,
                                std::shared_ptr<const std::vector<models::AppSession>> todaySessions, DateTime now) {
  static const std::vector<models::AppSession> kNone;
  const std::vector<models::AppSession>& today = todaySessions ? *todaySessions : kNone;
  auto aggregates = co_await repository->get<models::HourlyCategoryAggregate>(ReadPolicy::localOnly);
  ReportData data;
  data.currentAggs = report_aggregates::forRange(aggregates, current, today, now);
  data.previousAggs = report_aggregates::forRange(aggregates, previous, today, now);
  auto sessions = co_await repository->get<models::AppSession>(ReadPolicy::localOnly);
  data.currentSessions = report_aggregates::sessionsForRange(sessions, current);
  co_return data;
}

}  // namespace tovra
