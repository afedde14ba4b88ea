#include "app/platform/crash/crash_reporter.h"

#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "app/build_settings.h"
#include "app/core/async/main_loop.h"
#include "app/core/async/spawn.h"
#include "app/core/log/app_logger.h"
#include "app/platform/crash/crash_report_client.h"

namespace tovra {
namespace {

constexpr const char* kTag = "CrashReporter";

struct Global {
  std::mutex mutex;
  std::shared_ptr<CrashReportClient> client;
  std::thread::id uiThread;
};

Global& global() {
  static Global* g = new Global();  // never destroyed: log lines may arrive during exit
  return *g;
}

std::shared_ptr<CrashReportClient> currentClient() {
  std::lock_guard lock(global().mutex);
  return global().client;
}

// Never throws: an escaping exception would be logged as an error line, which would come back here.
Task<void> send(std::shared_ptr<CrashReportClient> client, std::string error, std::optional<std::string> stackTrace,
                std::string message) {
  try {
    co_await client->captureError(std::move(error), std::move(stackTrace), std::move(message));
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Could not capture error", e.what());
  } catch (...) {
    AppLogger::warning(kTag, "Could not capture error");
  }
}

void onErrorLine(const std::string& error, const std::optional<std::string>& stackTrace, const std::string& line) {
  auto client = currentClient();
  if (!client) return;
  if (std::this_thread::get_id() == global().uiThread) {
    spawn(send(client, error, stackTrace, line), kTag);
    return;
  }
  // Sending happens on the UI thread's loop; a worker's error line is handed over to it.
  postToMain([client, error, stackTrace, line] { spawn(send(client, error, stackTrace, line), kTag); });
}

}  // namespace

Task<void> CrashReporter::initialize(std::string environment) {
  return initialize(std::move(environment), build_settings::kSentryDsn);
}

Task<void> CrashReporter::initialize(std::string environment, std::string dsn) {
  std::optional<CrashDsn> parsed = CrashDsn::parse(dsn);
  if (!parsed && !dsn.empty()) AppLogger::warning(kTag, "Crash reporting is off: the DSN is not valid");
  std::shared_ptr<CrashReportClient> client;
  if (parsed) client = std::make_shared<CrashReportClient>(std::move(*parsed), std::move(environment));
  {
    std::lock_guard lock(global().mutex);
    global().client = client;
    global().uiThread = std::this_thread::get_id();
  }
  if (client) {
    AppLogger::setBreadcrumbSink([](const std::string& line) { CrashReporter::logBreadcrumb(line); });
    AppLogger::setErrorSink(onErrorLine);
  } else {
    AppLogger::setBreadcrumbSink(nullptr);
    AppLogger::setErrorSink(nullptr);
  }
  co_return;
}

bool CrashReporter::isEnabled() { return currentClient() != nullptr; }

void CrashReporter::setUser(std::string id) {
  if (auto client = currentClient()) client->setUser(std::move(id));
}

void CrashReporter::clearUser() {
  if (auto client = currentClient()) client->clearUser();
}

void CrashReporter::logBreadcrumb(std::string message) {
  if (auto client = currentClient()) client->addBreadcrumb(std::move(message));
}

Task<void> CrashReporter::recordError(std::string error, std::optional<std::string> stackTrace, std::string message) {
  auto client = currentClient();
  if (!client) co_return;
  co_await send(std::move(client), std::move(error), std::move(stackTrace), std::move(message));
}

}  // namespace tovra
