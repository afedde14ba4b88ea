#include "app/platform/crash/crash_report_client.h"

#include <algorithm>
#include <utility>

#include "app/build_settings.h"
#include "app/core/async/scheduler.h"
#include "app/core/http/http_client.h"
#include "app/core/ids/uuid.h"
#include "app/core/log/app_logger.h"

namespace tovra {
namespace {

constexpr const char* kTag = "CrashReporter";

// Free function, so an event still on its way never touches a client that has been replaced.
Task<bool> post(std::shared_ptr<HttpClient> http, HttpRequest request) {
  try {
    HttpResponse response = co_await http->send(std::move(request));
    if (response.isSuccess()) co_return true;
    // A warning, not an error: an error line would itself become a report.
    AppLogger::warning(kTag, "Crash report not accepted", "HTTP " + std::to_string(response.status));
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Could not send crash report", e.what());
  }
  co_return false;
}

std::string eventId() {
  std::string id = Uuid::v4();
  id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
  return id;
}

}  // namespace

CrashReportClient::CrashReportClient(CrashDsn dsn, std::string environment)
    : _dsn(std::move(dsn)), _environment(std::move(environment)), _http(std::make_shared<HttpClient>()) {}

CrashReportClient::~CrashReportClient() = default;

void CrashReportClient::addBreadcrumb(std::string message) {
  const std::int64_t now = Scheduler::current().nowMicros();
  std::lock_guard lock(_mutex);
  _breadcrumbs.push_back(CrashBreadcrumb{now, std::move(message)});
  while (_breadcrumbs.size() > kMaxBreadcrumbs) _breadcrumbs.pop_front();
}

void CrashReportClient::setUser(std::string id) {
  std::lock_guard lock(_mutex);
  _userId = std::move(id);
}

void CrashReportClient::clearUser() {
  std::lock_guard lock(_mutex);
  _userId.reset();
}

CrashEvent CrashReportClient::eventFor(std::string error, std::optional<std::string> stackTrace,
                                       std::string message) const {
  CrashEvent event;
  event.eventId = eventId();
  event.timestampMicros = Scheduler::current().nowMicros();
  event.environment = _environment;
  event.release = std::string("tovra@") + build_settings::kVersion;
  event.message = std::move(message);
  event.errorType = "Error";
  event.errorValue = std::move(error);
  event.stackTrace = std::move(stackTrace);
  std::lock_guard lock(_mutex);
  event.breadcrumbs.assign(_breadcrumbs.begin(), _breadcrumbs.end());
  event.userId = _userId;
  return event;
}

Task<bool> CrashReportClient::captureError(std::string error, std::optional<std::string> stackTrace,
                                           std::string message) {
  return _send(eventFor(std::move(error), std::move(stackTrace), std::move(message)));
}

Task<bool> CrashReportClient::captureCrash(const CrashRecord& record) {
  return _send(fatalCrashEvent(record, eventId(), _environment));
}

Task<bool> CrashReportClient::_send(const CrashEvent& event) {
  // Not a coroutine itself: everything that needs `this` happens before returning.
  HttpRequest request;
  request.method = "POST";
  request.url = _dsn.envelopeUrl();
  request.headers = {{"Content-Type", "application/x-sentry-envelope"},
                     {"X-Sentry-Auth", crashAuthHeader(_dsn, build_settings::kVersion)}};
  request.body = buildCrashEnvelope(event, Scheduler::current().nowMicros());
  return post(_http, std::move(request));
}

}  // namespace tovra
