// AppStartup: the app library's start, on the UI thread, one step after another:
//
//   bindEngine                 the engine's messenger, kept for the graph's window channel
//   createConfiguration        the built-in configuration
//   initializeCrashReporting   for the configured environment, before anything is logged
//   logLaunch                  "--- Launching Tovra ---" and the backend URL
//   initializeMonitoring       reports that this platform has none
//   waitForEarlierProgram      the program lock beside the records, held from here on: a program that is
//                              still ending (a start during its quit) is waited for, at most as long as
//                              a quit takes (told to onWaiting as it begins); after that, or without
//                              a lock, the start goes on
//   openPreferences            the preferences store, once for the process
//   startRemoteConfiguration   not awaited
//   configureRepository        databases (a staged restore swapped in for its account, waiting for a
//                              copy that is quitting), upload queue, backend client (with the
//                              preferences store)
//   loadDataPreferences        the storage choice
//   repairOpenSessions         closes the sessions a crashed or killed run left open, before tracking
//   restoreAnalyticsConsent    "analytics_enabled", default true
//   startAnalytics             not awaited: client set-up (with the install's anonymous id), then the
//                              app-started event
//   selectLocale               "selected_language", else the device's languages
//   buildProviderGraph         the container, with the preferences store as its override
//   runApp                     the caller's view tree
//
// The preferences store opens before remote configuration and the repository because both keep it.
// A failing step ends the start: it is logged as an error and run() throws StartupError naming it, so
// the entry can show "Initialization Error" instead of a window that never loads.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_shutdown.h"
#include "app/core/async/task.h"
#include "app/platform/desktop/program_lock.h"
#include "app/providers/analytics/analytics_wiring.h"
#include "app/services/aggregation/aggregation_service.h"
#include "app/services/backup/pending_restore.h"
#include "app/services/shell/remote_config_service.h"
#include "engine/binary_messenger.h"

namespace tovra {

class PreferencesStore;
class ProviderContainer;

class StartupError : public std::runtime_error {
 public:
  StartupError(std::string step, const std::string& reason) : std::runtime_error(reason), _step(std::move(step)) {}
  const std::string& step() const noexcept { return _step; }

 private:
  std::string _step;
};

class AppStartup {
 public:
  static constexpr const char* kTag = "Main";

  struct Options {
    std::shared_ptr<BinaryMessenger> messenger;
    // Empty: "preferences.json" in the application-support directory.
    std::filesystem::path preferencesFile;
    // The last step: runs the view tree over the finished start.
    std::function<void(AppStartup&)> runApp;
    // Told each step's name as it begins.
    std::function<void(std::string_view step)> onStep;
    // Product analytics for the start and, handed over, for the graph; empty seams report nowhere.
    AnalyticsSeams analytics;
    // How long a staged restore waits for another copy of Tovra to let go of the records database: a
    // copy that is quitting does within its quit's limit.
    std::chrono::milliseconds restoreHolderWait = AppShutdown::kLimit;
    // How long the start waits for an earlier program, still ending, to let go of the records and the
    // preferences.
    std::chrono::milliseconds earlierProgramWait = AppShutdown::kLimit;
    // Told once when the start begins to wait for that program, so that the wait is on screen.
    std::function<void()> onWaiting;
  };

  explicit AppStartup(Options options);
  ~AppStartup();
  AppStartup(const AppStartup&) = delete;
  AppStartup& operator=(const AppStartup&) = delete;

  static std::vector<std::string_view> stepNames();

  // Runs every step in order. Throws StartupError for the first step that fails.
  Task<void> run();

  // Once their steps have run.
  PreferencesStore& preferences();
  ProviderContainer& container();

 private:
  struct Step;
  static const std::vector<Step>& _steps();
  Task<void> _bindEngine();
  Task<void> _createConfiguration();
  Task<void> _initializeCrashReporting();
  Task<void> _logLaunch();
  Task<void> _initializeMonitoring();
  Task<void> _waitForEarlierProgram();
  Task<void> _openPreferences();
  Task<void> _startRemoteConfiguration();
  Task<void> _configureRepository();
  Task<void> _loadDataPreferences();
  Task<void> _repairOpenSessions();
  Task<void> _restoreAnalyticsConsent();
  Task<void> _startAnalytics();
  Task<void> _selectLocale();
  Task<void> _buildProviderGraph();
  Task<void> _runApp();

  Options _options;
  std::optional<ProgramLock> _programLock;  // for the start's life, which is the program's
  std::unique_ptr<PreferencesStore> _preferences;
  // Made before the graph and handed to it.
  std::shared_ptr<BinaryMessenger> _messenger;
  AggregationService _aggregation;  // the repair's
  std::shared_ptr<RemoteConfigService> _remoteConfig = std::make_shared<RemoteConfigService>();
  // What the repository's swap did with a staged restore, for the dashboard's notice: the start's, then
  // a later configure's.
  std::shared_ptr<PendingRestoreOutcome::Kind> _restoreAtStart =
      std::make_shared<PendingRestoreOutcome::Kind>(PendingRestoreOutcome::Kind::none);
  std::unique_ptr<ProviderContainer> _container;  // after the store: it goes first
};

// In the background: the analytics client (`installId`: the install's anonymous analytics id), then the
// app-started event with whether the app starts at login (a failed query counts as no) and whether a
// session is held at that moment.
Task<void> startAnalytics(AppAnalytics analytics, std::string installId);

}  // namespace tovra
