#include "app/services/aggregation/block_upload_days.h"

#include <nlohmann/json.hpp>

#include "app/core/http/url_path.h"
#include "app/core/time/date_time.h"
#include "app/models/daily_summary.h"
#include "app/models/record_adapter.h"

namespace tovra {
namespace {

using Json = nlohmann::json;

void addSummaryIdOf(const Json& row, std::set<std::string>& ids) {
  if (!row.is_object()) return;
  const auto user = row.find("user_id");
  const auto hour = row.find("hour");
  if (user == row.end() || !user->is_string() || hour == row.end() || !hour->is_string()) return;
  const std::optional<DateTime> at = DateTime::tryParse(hour->get<std::string>());
  if (!at) return;
  ids.insert(models::dailySummaryId(user->get<std::string>(), at->toLocal()));
}

}  // namespace

const std::vector<std::string>& blockRowTables() {
  static const std::vector<std::string> tables = {
      std::string(models::RecordTraits<models::HourlyCategoryAggregate>::backendTable),
      std::string(models::RecordTraits<models::HourlyAppAggregate>::backendTable),
      std::string(models::RecordTraits<models::HourlyProjectAggregate>::backendTable),
  };
  return tables;
}

bool isBlockUpload(const HttpJob& job) {
  const std::string table = restTableOf(job.url);
  for (const auto& block : blockRowTables())
    if (table == block) return true;
  return false;
}

std::set<std::string> summaryIdsOfBlockUpload(const HttpJob& job) {
  std::set<std::string> ids;
  if (job.requestMethod != "POST" || !isBlockUpload(job)) return ids;
  const Json body = Json::parse(job.body, nullptr, false);
  if (body.is_array()) {
    for (const auto& row : body) addSummaryIdOf(row, ids);
  } else {
    addSummaryIdOf(body, ids);
  }
  return ids;
}

}  // namespace tovra
