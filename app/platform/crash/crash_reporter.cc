#include "app/platform/crash/crash_reporter.h"

#include <glib.h>

#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "app/build_settings.h"
#include "app/core/async/main_loop.h"
#include "app/core/async/scheduler.h"
#include "app/core/async/spawn.h"
#include "app/core/async/ui_thread.h"
#include "app/core/log/app_logger.h"
#include "app/platform/crash/crash_handlers.h"
#include "app/platform/crash/crash_report_client.h"
#include "app/platform/desktop/app_support_dir.h"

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

// Sends the record in `directory` and deletes it once the service has it. True when sent.
Task<bool> sendRecordedCrash(std::shared_ptr<CrashReportClient> client, std::filesystem::path directory) {
  const std::optional<CrashRecord> record = readCrashRecord(directory);
  if (!record) {
    deleteCrashRecord(directory);  // not one of ours, or unreadable: it would never go out
    co_return false;
  }
  const bool sent = co_await client->captureCrash(*record);
  if (sent) deleteCrashRecord(directory);
  co_return sent;
}

Task<void> sendRecordedCrashInBackground(std::shared_ptr<CrashReportClient> client, std::filesystem::path directory) {
  const bool sent = co_await sendRecordedCrash(std::move(client), std::move(directory));
  if (!sent) AppLogger::warning(kTag, "The last crash was not reported; trying again at the next start");
}

constexpr gint64 kFatalFlushMicros = 2'000'000;

// From the terminate handler, with the record on disk: sends it at once, driving the main loop for at
// most two seconds. Only on the UI thread, the loop's owner; elsewhere the next start sends it.
void flushFatal(std::shared_ptr<CrashReportClient> client, std::filesystem::path directory) {
  if (!onUiThread()) return;
  auto done = std::make_shared<bool>(false);
  auto run = [](std::shared_ptr<CrashReportClient> c, std::filesystem::path d, std::shared_ptr<bool> finished) -> Task<void> {
    co_await sendRecordedCrash(std::move(c), std::move(d));
    *finished = true;
  };
  spawn(run(std::move(client), std::move(directory), done), kTag);
  const gint64 deadline = g_get_monotonic_time() + kFatalFlushMicros;
  while (!*done && g_get_monotonic_time() < deadline) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
}

}  // namespace

Task<void> CrashReporter::initialize(std::string environment) {
  std::filesystem::path directory;
  try {
    directory = appSupportDir() / "crash";
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "No crash directory", e.what());
  }
  if (directory.empty()) {
    co_await initialize(std::move(environment), build_settings::kSentryDsn);
  } else {
    co_await initialize(std::move(environment), build_settings::kSentryDsn, std::move(directory));
  }
}

Task<void> CrashReporter::initialize(std::string environment, std::string dsn, std::filesystem::path crashDirectory) {
  co_await initialize(std::move(environment), std::move(dsn));
  CrashHandlers::install(crashDirectory, std::string("tovra@") + build_settings::kVersion);
  std::shared_ptr<CrashReportClient> client = currentClient();
  if (client) {
    CrashHandlers::setFatalFlush([client, crashDirectory] { flushFatal(client, crashDirectory); });
  } else {
    CrashHandlers::setFatalFlush(nullptr);
  }
  std::error_code error;
  if (!std::filesystem::exists(crashDirectory / kCrashRecordFile, error)) co_return;
  if (!client) {
    deleteCrashRecord(crashDirectory);
    co_return;
  }
  spawn(sendRecordedCrashInBackground(std::move(client), std::move(crashDirectory)), kTag);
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
  CrashHandlers::clearNotes();
  CrashHandlers::setFatalFlush(nullptr);  // the full set-up sets it again over its crash directory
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
  auto client = currentClient();
  if (!client) return;
  CrashHandlers::noteUser(id);
  client->setUser(std::move(id));
}

void CrashReporter::clearUser() {
  auto client = currentClient();
  if (!client) return;
  CrashHandlers::noteUser(std::nullopt);
  client->clearUser();
}

void CrashReporter::logBreadcrumb(std::string message) {
  auto client = currentClient();
  if (!client) return;
  // Also kept where a crash's record can reach it without allocating.
  CrashHandlers::noteBreadcrumb(Scheduler::current().nowMicros(), message);
  client->addBreadcrumb(std::move(message));
}

Task<void> CrashReporter::recordError(std::string error, std::optional<std::string> stackTrace, std::string message) {
  auto client = currentClient();
  if (!client) co_return;
  co_await send(std::move(client), std::move(error), std::move(stackTrace), std::move(message));
}

}  // namespace tovra
