#include "app/store/repository_upkeep.h"

#include <nlohmann/json.hpp>

#include "app/core/log/app_logger.h"

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kTag = "AppRepository";

struct QueuedRulePost {
  std::int64_t jobId;
  std::string ruleId;
};

bool hasNullTimestamp(const Json& object) {
  for (const char* key : {"created_at", "updated_at"}) {
    auto it = object.find(key);
    if (it != object.end() && it->is_null()) return true;
  }
  return false;
}

// The user a URL filters on: the value of "user_id=eq.<value>" after "?" or "&".
std::optional<std::string> userOfUrl(const std::string& url) {
  static const std::string kFilter = "user_id=eq.";
  for (std::size_t at = url.find(kFilter); at != std::string::npos; at = url.find(kFilter, at + 1)) {
    if (at == 0 || (url[at - 1] != '?' && url[at - 1] != '&')) continue;
    const std::size_t start = at + kFilter.size();
    const std::size_t end = url.find('&', start);
    std::string value = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!value.empty()) return value;
  }
  return std::nullopt;
}

std::optional<std::string> asUserText(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

}  // namespace

Task<int> dropUploadsForDeletedRules(std::shared_ptr<sqlite::Database> queueDatabase,
                                     std::shared_ptr<sqlite::Database> recordsDatabase) {
  std::vector<QueuedRulePost> candidates = co_await queueDatabase->run([](sqlite::Connection& c) {
    std::vector<QueuedRulePost> out;
    for (const auto& row : c.query("SELECT id, body FROM HttpJobs WHERE request_method = 'POST' AND url LIKE '%/rest/v1/tracking_rules%'")) {
      const Json body = Json::parse(row.getText("body").value_or(""), nullptr, false);
      if (!body.is_object()) continue;
      auto id = body.find("id");
      if (id == body.end() || !id->is_string() || !hasNullTimestamp(body)) continue;
      out.push_back({row.getInt("id").value_or(0), id->get<std::string>()});
    }
    return out;
  });
  if (candidates.empty()) co_return 0;

  auto findMissing = [candidates](sqlite::Connection& c) {
    std::vector<std::int64_t> missing;
    for (const auto& candidate : candidates)
      if (!c.queryOne("SELECT id FROM TrackingRule WHERE id = ? LIMIT 1", {candidate.ruleId})) missing.push_back(candidate.jobId);
    return missing;
  };
  std::vector<std::int64_t> missing = co_await recordsDatabase->run(std::move(findMissing));
  if (missing.empty()) co_return 0;

  auto erase = [missing](sqlite::Connection& c) {
    int removed = 0;
    for (std::int64_t id : missing) removed += c.execute("DELETE FROM HttpJobs WHERE id = ?", {id});
    return removed;
  };
  co_return co_await queueDatabase->run(std::move(erase));
}

Task<void> stripExeFromAppNames(std::shared_ptr<sqlite::Database> recordsDatabase) {
  co_await recordsDatabase->run([](sqlite::Connection& c) {
    for (const char* table : {"AppSession", "HourlyAppAggregate", "TrackingRule", "CategorizationRequest"}) {
      c.execute(std::string("UPDATE \"") + table +
                "\" SET app_name = substr(app_name, 1, length(app_name) - 4) WHERE lower(app_name) LIKE '_%.exe'");
    }
  });
}

std::vector<std::int64_t> jobsOfOtherUsers(const std::vector<HttpJob>& jobs, const std::string& userId) {
  std::vector<std::int64_t> out;
  for (const auto& job : jobs) {
    if (!job.owner.empty() && job.owner != userId) {
      out.push_back(job.id);
      continue;
    }
    if (auto urlUser = userOfUrl(job.url); urlUser && *urlUser != userId) {
      out.push_back(job.id);
      continue;
    }
    if (job.body.empty() || (job.body.find("user_id") == std::string::npos && job.body.find("userId") == std::string::npos))
      continue;
    const Json body = Json::parse(job.body, nullptr, false);
    if (body.is_discarded()) {
      AppLogger::warning(kTag, "Error parsing job body to check user_id");
      continue;
    }
    if (!body.is_object()) continue;
    std::optional<std::string> bodyUser;
    if (auto it = body.find("user_id"); it != body.end()) bodyUser = asUserText(*it);
    if (!bodyUser)
      if (auto it = body.find("userId"); it != body.end()) bodyUser = asUserText(*it);
    if (bodyUser && *bodyUser != userId) out.push_back(job.id);
  }
  return out;
}

}  // namespace tovra
