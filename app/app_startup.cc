#include "app/app_startup.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "app/config/app_config.h"
#include "app/core/async/capture_failure.h"
#include "app/core/async/spawn.h"
#include "app/core/ids/uuid.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/error_text.h"
#include "app/core/log/log_failure.h"
#include "app/core/time/date_time.h"
#include "app/i18n/locale_persistence.h"
#include "app/i18n/locale_settings.h"
#include "app/platform/crash/crash_reporter.h"
#include "app/platform/desktop/app_support_dir.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/platform/state/provider_container.h"
#include "app/providers/analytics/analytics_consent_notifier.h"
#include "app/providers/analytics/app_analytics.h"
#include "app/providers/app_container.h"
#include "app/services/analytics/firebase_service.h"
#include "app/services/backup/backup_service.h"
#include "app/services/settings/startup_service.h"
#include "app/services/shell/remote_config_service.h"
#include "app/services/tracking/open_session_repair.h"
#include "app/store/app_repository.h"
#include "app/store/data_storage_preference.h"

namespace tovra {
namespace {

constexpr const char* kInstallIdKey = "analytics_install_id";

// The install's anonymous analytics id: random, made once, never tied to the account.
std::string analyticsInstallId(PreferencesStore& preferences) {
  if (auto stored = preferences.getString(kInstallIdKey); stored && Uuid::isValid(*stored)) return *stored;
  std::string id = Uuid::v4();
  preferences.setString(kInstallIdKey, id);
  return id;
}

// Keeps the service alive for as long as its start runs.
Task<void> initializeRemoteConfiguration(std::shared_ptr<RemoteConfigService> remoteConfig,
                                         PreferencesStore* preferences) {
  co_await remoteConfig->initialize(*preferences);
}

// Keeps what became of a staged restore for the start's notice, and for a sign-in's or a clear's that
// applies it.
Task<bool> applyRestoreAtStart(std::shared_ptr<PendingRestoreOutcome::Kind> outcome, std::filesystem::path directory,
                               std::chrono::milliseconds holderWait) {
  using Kind = PendingRestoreOutcome::Kind;
  PendingRestoreStart start{.signedInUser = AppRepository::signedInUserId, .holderWait = holderWait};
  const Kind swapped = co_await BackupService::applyPendingRestore(directory, std::move(start));
  *outcome = swapped;
  // One applied by a run that ended before the dashboard could tell it is told now.
  if (swapped == Kind::none && co_await BackupService::appliedRestoreUntold(std::move(directory))) *outcome = Kind::applied;
  co_return swapped == Kind::applied;
}

// "2.4 s", for the log.
std::string secondsText(Duration duration) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", std::chrono::duration<double>(duration).count());
  return text;
}

}  // namespace

struct AppStartup::Step {
  std::string_view name;
  Task<void> (AppStartup::*run)();
};

AppStartup::AppStartup(Options options) : _options(std::move(options)) {}
AppStartup::~AppStartup() = default;

const std::vector<AppStartup::Step>& AppStartup::_steps() {
  static const std::vector<Step> steps = {
      {"bindEngine", &AppStartup::_bindEngine},
      {"createConfiguration", &AppStartup::_createConfiguration},
      {"initializeCrashReporting", &AppStartup::_initializeCrashReporting},
      {"logLaunch", &AppStartup::_logLaunch},
      {"initializeMonitoring", &AppStartup::_initializeMonitoring},
      {"waitForEarlierProgram", &AppStartup::_waitForEarlierProgram},
      {"openPreferences", &AppStartup::_openPreferences},
      {"startRemoteConfiguration", &AppStartup::_startRemoteConfiguration},
      {"configureRepository", &AppStartup::_configureRepository},
      {"loadDataPreferences", &AppStartup::_loadDataPreferences},
      {"repairOpenSessions", &AppStartup::_repairOpenSessions},
      {"restoreAnalyticsConsent", &AppStartup::_restoreAnalyticsConsent},
      {"startAnalytics", &AppStartup::_startAnalytics},
      {"selectLocale", &AppStartup::_selectLocale},
      {"buildProviderGraph", &AppStartup::_buildProviderGraph},
      {"runApp", &AppStartup::_runApp},
  };
  return steps;
}

std::vector<std::string_view> AppStartup::stepNames() {
  std::vector<std::string_view> names;
  for (const Step& step : _steps()) names.push_back(step.name);
  return names;
}

Task<void> AppStartup::run() {
  for (const Step& step : _steps()) {
    if (_options.onStep) _options.onStep(step.name);
    const std::exception_ptr failure = co_await captureFailure((this->*step.run)());
    if (!failure) continue;
    const std::string reason = errorText(failure);
    AppLogger::error(kTag, "Start-up failed at " + std::string(step.name), reason);
    throw StartupError(std::string(step.name), reason);
  }
}

PreferencesStore& AppStartup::preferences() {
  if (!_preferences) throw std::logic_error("The preferences store is not open yet.");
  return *_preferences;
}

ProviderContainer& AppStartup::container() {
  if (!_container) throw std::logic_error("The provider graph is not built yet.");
  return *_container;
}

Task<void> AppStartup::_bindEngine() {
  _messenger = _options.messenger;
  co_return;
}

Task<void> AppStartup::_createConfiguration() {
  AppConfig::initialize();
  co_return;
}

Task<void> AppStartup::_initializeCrashReporting() {
  co_await CrashReporter::initialize(environmentName(AppConfig::instance().environment));
}

Task<void> AppStartup::_logLaunch() {
  AppLogger::info(kTag, "--- Launching Tovra ---");
  AppLogger::debug(kTag, "Supabase Server URL: " + SUPABASE_URL());
  co_return;
}

Task<void> AppStartup::_initializeMonitoring() { co_await FirebaseService::initialize(); }

Task<void> AppStartup::_waitForEarlierProgram() {
  if (_programLock) co_return;
  std::filesystem::path directory;
  try {
    directory = AppRepository::anchorDatabasesPath();
    _programLock = ProgramLock::tryTake(directory);
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Starting without the program lock", e.what());
    co_return;
  }
  if (_programLock) co_return;
  // Its quit gave up the application's name first and is still storing what it tracked.
  const Duration limit = _options.earlierProgramWait;
  AppLogger::info(kTag, "An earlier Tovra is still ending; waiting for it, at most " + secondsText(limit));
  if (_options.onWaiting) _options.onWaiting();
  Captured<ProgramLock::Taken> taken = co_await captureFailure(ProgramLock::take(directory, limit));
  if (taken.failure) {
    logFailure(kTag, "Starting without the program lock", taken.failure);
  } else if (taken.value->lock) {
    _programLock = std::move(taken.value->lock);
    AppLogger::info(kTag, "Waited " + secondsText(taken.value->waited) + " for the earlier Tovra to end");
  } else {
    AppLogger::warning(kTag, "The earlier Tovra has not ended after " + secondsText(limit) + "; starting all the same");
  }
}

Task<void> AppStartup::_openPreferences() {
  if (_preferences) co_return;
  std::filesystem::path file = _options.preferencesFile;
  if (file.empty()) file = appSupportDir() / "preferences.json";
  _preferences = PreferencesStore::open(file);
  // Before the repository's queue exists: its uploads wait while the storage choice is unknown.
  DataPreferences::noteOpened(*_preferences, DateTime::now().millisecondsSinceEpoch());
}

Task<void> AppStartup::_startRemoteConfiguration() {
  spawn(initializeRemoteConfiguration(_remoteConfig, _preferences.get()), RemoteConfigService::kTag);
  co_return;
}

Task<void> AppStartup::_configureRepository() {
  AppRepository::environment().preferences = _preferences.get();
  AppRepository::environment().applyPendingRestore = [outcome = _restoreAtStart,
                                                       wait = _options.restoreHolderWait](std::filesystem::path directory) {
    return applyRestoreAtStart(outcome, std::move(directory), wait);
  };
  co_await AppRepository::configure(SUPABASE_ANON_KEY(), SUPABASE_URL());
}

Task<void> AppStartup::_loadDataPreferences() {
  DataPreferences::initializeFromPrefs(*_preferences);
  co_return;
}

Task<void> AppStartup::_repairOpenSessions() {
  // Never fails the start: a failure is logged and the next start tries again.
  co_await OpenSessionRepair::run(AppRepository::instance(), *_preferences, _aggregation);
}

Task<void> AppStartup::_restoreAnalyticsConsent() {
  _options.analytics.app.restoreEnabled(_preferences->getBool(AnalyticsConsentNotifier::kKey).value_or(true));
  co_return;
}

Task<void> AppStartup::_startAnalytics() {
  spawn(startAnalytics(_options.analytics.app, analyticsInstallId(*_preferences)), "Analytics");
  co_return;
}

Task<void> AppStartup::_selectLocale() {
  PreferencesStore* preferences = _preferences.get();
  LocaleStorage storage{
      [preferences](const std::string& key) { return preferences->getString(key); },
      [preferences](const std::string& key, std::string value) { preferences->setString(key, value); },
  };
  co_await selectLocaleAtStart(LocaleSettings::instance(), std::move(storage));
}

Task<void> AppStartup::_buildProviderGraph() {
  _container = makeAppContainer(*_preferences, {.aggregation = _aggregation,
                                                .remoteConfig = _remoteConfig,
                                                .analytics = _options.analytics,
                                                .messenger = _messenger,
                                                .restoreAtStart = *_restoreAtStart,
                                                .restoreSwapOutcome = _restoreAtStart});
  co_return;
}

Task<void> AppStartup::_runApp() {
  if (_options.runApp) _options.runApp(*this);
  co_return;
}

Task<void> startAnalytics(AppAnalytics analytics, std::string installId) {
  co_await analytics.startClient(POSTHOG_API_KEY(), POSTHOG_HOST(), std::move(installId));
  bool launchAtLogin = false;
  try {
    StartupService service;
    launchAtLogin = co_await service.isEnabled();
  } catch (const std::exception&) {
    launchAtLogin = false;
  }
  const bool signedIn =
      AppRepository::hasBackendClient() && AppRepository::backendClient().auth().currentSession().has_value();
  analytics.trackAppStarted(launchAtLogin, signedIn);
}

}  // namespace tovra
