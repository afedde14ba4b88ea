// CrashReportClient: the report scope (breadcrumbs, user) and the sending of captured errors to the
// crash service. CrashReporter is the app's static front to one of these.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/platform/crash/crash_dsn.h"
#include "app/platform/crash/crash_envelope.h"
#include "app/platform/crash/crash_record.h"

namespace tovra {

class HttpClient;

class CrashReportClient {
 public:
  // The oldest breadcrumbs give way beyond this many.
  static constexpr std::size_t kMaxBreadcrumbs = 100;

  CrashReportClient(CrashDsn dsn, std::string environment);
  ~CrashReportClient();
  CrashReportClient(const CrashReportClient&) = delete;
  CrashReportClient& operator=(const CrashReportClient&) = delete;

  // The scope may be touched from any thread (a worker's log line becomes a breadcrumb too).
  void addBreadcrumb(std::string message);
  void setUser(std::string id);
  void clearUser();

  // Takes the scope as it is now into an error event and sends it. True when the service took it; a
  // failure is logged as a warning and never thrown. Call on the UI thread.
  Task<bool> captureError(std::string error, std::optional<std::string> stackTrace, std::string message);

  // Sends the crash a previous run recorded, as a fatal event. True when the service took it; a failure
  // is logged as a warning and never thrown.
  Task<bool> captureCrash(const CrashRecord& record);

  // The event captureError would send now (for tests and for the sender).
  CrashEvent eventFor(std::string error, std::optional<std::string> stackTrace, std::string message) const;

 private:
  Task<bool> _send(const CrashEvent& event);

  CrashDsn _dsn;
  std::string _environment;
  std::shared_ptr<HttpClient> _http;
  mutable std::mutex _mutex;
  std::deque<CrashBreadcrumb> _breadcrumbs;
  std::optional<std::string> _userId;
};

}  // namespace tovra
