#include "tools/dev-backend/dev_backend.h"

#include <strings.h>

#include "app/core/log/app_logger.h"
#include "tools/dev-backend/daily_summary.h"
#include "tools/dev-backend/dev_http.h"

namespace tovra::devbackend {
namespace {

constexpr const char* kTag = "DevBackend";

DevAuth::Options authOptions(const DevBackend::Options& options) {
  DevAuth::Options out;
  out.anonKey = options.anonKey;
  out.accessTokenLifetime = options.accessTokenLifetime;
  out.passwordIterations = options.passwordIterations;
  return out;
}

LoopbackServer::Options serverOptions(const DevBackend::Options& options) {
  LoopbackServer::Options out;
  out.port = options.port;
  out.maxRequestBytes = 8 << 20;  // bulk upserts of a day's aggregates
  return out;
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool isSecretHeader(const std::string& name) {
  return strcasecmp(name.c_str(), "Authorization") == 0 || strcasecmp(name.c_str(), "apikey") == 0;
}

Json toJson(const LoggedRequest& entry) {
  Json headers = Json::object();
  for (const auto& [name, value] : entry.headers) headers[name] = isSecretHeader(name) ? "[redacted]" : value;
  return Json{{"method", entry.method}, {"path", entry.path},   {"query", entry.query},
              {"headers", headers},     {"body", entry.body},   {"status", entry.status}};
}

}  // namespace

DevBackend::DevBackend(Options options)
    : _options(std::move(options)),
      _store(_options.databasePath),
      _auth(_store, authOptions(_options)),
      _rest(_store),
      _server(serverOptions(_options)) {
  _rest.onRowsChanged([this](const std::string& table, const std::string& userId, const std::vector<Json>& rows) {
    if (table != "hourly_category_aggregates") return;
    for (const auto& day : daysOfAggregates(_store, userId, rows)) writeDailySummary(_store, userId, day);
  });
  _server.handle("/", [this](const LoopbackRequest& request) { return _handle(request); });
}

std::vector<LoggedRequest> DevBackend::requestsTo(const std::string& method, const std::string& pathPrefix) const {
  std::vector<LoggedRequest> out;
  for (const auto& entry : _log)
    if ((method.empty() || entry.method == method) && startsWith(entry.path, pathPrefix)) out.push_back(entry);
  return out;
}

std::vector<Json> DevBackend::tableRows(const std::string& table) {
  std::vector<Json> out;
  for (auto& row : _store.allRows(table)) out.push_back(std::move(row.body));
  return out;
}

LoopbackResponse DevBackend::_handle(const LoopbackRequest& request) {
  if (startsWith(request.path, "/_dev/") || request.path == "/_dev") return _admin(request);
  LoopbackResponse response;
  if (auto scripted = _scripted(request)) {
    response = std::move(*scripted);
  } else {
    try {
      response = _dispatch(request);
    } catch (const std::exception& e) {
      AppLogger::warning(kTag, request.method + " " + request.path + " failed", e.what());
      response = restFailure(500, "XX000", "internal error");
    }
  }
  _record(request, response.status);
  return response;
}

LoopbackResponse DevBackend::_dispatch(const LoopbackRequest& request) {
  if (startsWith(request.path, "/auth/v1/")) return _auth.handle(request);
  if (startsWith(request.path, "/rest/v1/")) {
    DevAuth::Caller caller = _auth.identify(request);
    if (caller.refusal) return *caller.refusal;
    return _rest.handle(request, caller.userId);
  }
  if (startsWith(request.path, "/functions/v1/")) return _function(request);
  return jsonAnswer(404, Json{{"message", "Not found"}});
}

LoopbackResponse DevBackend::_function(const LoopbackRequest& request) {
  const std::string name = request.path.substr(std::string("/functions/v1/").size());
  if (name != "generate-ai-insights") return jsonAnswer(404, Json{{"error", "Function not found"}});
  if (request.method != "POST") return jsonAnswer(405, Json{{"error", "Method not allowed"}});
  DevAuth::Caller caller = _auth.identify(request);
  if (!caller.userId) return jsonAnswer(401, Json{{"error", "Sign-in required"}});
  const Json body = Json::parse(request.body, nullptr, false);
  const std::string date = body.is_object() && body.contains("date") && body["date"].is_string() ? body["date"].get<std::string>() : "";
  if (!isDateKey(date)) return jsonAnswer(400, Json{{"error", "\"date\" must be a date written YYYY-MM-DD"}});
  Json insights = writeAiInsights(_store, *caller.userId, date);
  return jsonAnswer(200, Json{{"date", date}, {"ai_insights", insights}});
}

std::optional<LoopbackResponse> DevBackend::_scripted(const LoopbackRequest& request) {
  for (auto it = _scripts.begin(); it != _scripts.end(); ++it) {
    if (!it->method.empty() && it->method != request.method) continue;
    if (!startsWith(request.path, it->pathPrefix)) continue;
    LoopbackResponse response = LoopbackResponse::json(it->status, it->body);
    if (it->times > 0 && --it->times == 0) _scripts.erase(it);
    return response;
  }
  return std::nullopt;
}

void DevBackend::_record(const LoopbackRequest& request, int status) {
  LoggedRequest entry;
  entry.method = request.method;
  entry.path = request.path;
  entry.query = request.rawQuery;
  entry.headers = request.headers;
  entry.body = startsWith(request.path, "/auth/") ? (request.body.empty() ? "" : "[redacted]") : request.body;
  entry.status = status;
  if (_options.onRequest) _options.onRequest(entry);
  _log.push_back(std::move(entry));
  while (_log.size() > _options.requestLogLimit) _log.pop_front();
}

LoopbackResponse DevBackend::_admin(const LoopbackRequest& request) {
  if (request.path == "/_dev/requests") {
    if (request.method == "GET") {
      Json out = Json::array();
      for (const auto& entry : _log) out.push_back(toJson(entry));
      return jsonAnswer(200, out);
    }
    if (request.method == "DELETE") {
      _log.clear();
      return LoopbackResponse{204, {}, ""};
    }
  }
  if (request.path == "/_dev/scripts") {
    if (request.method == "POST") {
      const Json body = Json::parse(request.body, nullptr, false);
      if (!body.is_object() || !body.contains("path") || !body["path"].is_string() || !body.contains("status") ||
          !body["status"].is_number_integer())
        return jsonAnswer(400, Json{{"message", "expected {\"path\": text, \"status\": number, …}"}});
      ScriptedAnswer answer;
      answer.pathPrefix = body["path"].get<std::string>();
      answer.status = body["status"].get<int>();
      if (answer.status < 100 || answer.status > 599) return jsonAnswer(400, Json{{"message", "status out of range"}});
      if (body.contains("method") && body["method"].is_string()) answer.method = body["method"].get<std::string>();
      if (body.contains("times") && body["times"].is_number_integer()) answer.times = body["times"].get<int>();
      if (body.contains("body")) answer.body = body["body"].is_string() ? body["body"].get<std::string>() : body["body"].dump();
      script(std::move(answer));
      return LoopbackResponse{201, {}, ""};
    }
    if (request.method == "DELETE") {
      clearScripts();
      return LoopbackResponse{204, {}, ""};
    }
  }
  return jsonAnswer(404, Json{{"message", "Not found"}});
}

}  // namespace tovra::devbackend
