#include "app/services/tracking/tracking_service.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/async/spawn.h"
#include "app/core/async/ui_thread.h"
#include "app/core/ids/uuid.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/log_failure.h"
#include "app/core/sqlite/database_closed_error.h"
#include "app/models/project_assignment_rule.h"
#include "app/platform/channels/window_channel_client.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/aggregation/aggregation_service.h"
#include "app/services/sessions/lower_case.h"
#include "app/services/sessions/url_domain.h"
#include "app/services/tracking/do_not_track.h"
#include "app/services/tracking/session_reclassifier.h"
#include "app/store/app_repository.h"
#include "app/store/offline/read_policy.h"

namespace tovra {
namespace {

using models::AppSession;
using models::Category;
using models::ProjectAssignmentRule;
using models::TrackingRule;
using models::WindowInfo;

constexpr const char* kTag = TrackingService::kTag;

// Compared exactly: these are the names the desktop reports for its lock and screen-saver screens.
const std::set<std::string, std::less<>> kLockScreenApps = {"loginwindow", "ScreenSaverEngine", "ScreenSaver",
                                                             "LockApp"};
const char* const kPrivateWindowMarkers[] = {"incognito", "inprivate", "private browsing", "private window"};

// An empty or blank exclusion entry would be contained in every name: it excludes nothing.
bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Browser sessions keep their domain in front of the title, so the domain can be found again later
// from the stored title alone.
std::string sessionWindowTitle(const WindowInfo& window) {
  auto domain = extractUrlDomain(window.appName, window.windowTitle, window.url);
  return domain ? *domain + " | " + window.windowTitle : window.windowTitle;
}

}  // namespace

const std::vector<std::string>& TrackingService::defaultExcludedApps() {
  static const std::vector<std::string> apps = {"Keychain Access", "1Password",       "LastPass",
                                                "Bitwarden",       "System Settings", "System Preferences"};
  return apps;
}

const std::vector<std::string>& TrackingService::defaultExcludedDomains() {
  static const std::vector<std::string> domains = {"chase.com", "paypal.com", "bankofamerica.com", "wellsfargo.com",
                                                   "accounts.google.com"};
  return domains;
}

TrackingService::TrackingService(std::shared_ptr<AppRepository> repository, PreferencesStore& preferences,
                                 std::shared_ptr<WindowChannelClient> windowChannel, SupabaseService account,
                                 AggregationService aggregation)
    : _repository(std::move(repository)),
      _preferences(&preferences),
      _windowChannel(std::move(windowChannel)),
      _account(account),
      _aggregation(std::move(aggregation)),
      _heartbeat(preferences) {}

TrackingService::~TrackingService() = default;

std::optional<std::string> TrackingService::_signedInUserId() const {
  auto user = _account.currentUser();
  if (!user) return std::nullopt;
  return user->id;
}

void TrackingService::_publish(std::optional<WindowInfo> window) {
  if (!_disposed) _windowUpdates.add(window);
}

// --- Life cycle ---------------------------------------------------------------------------------------

Task<bool> TrackingService::start() {
  TOVRA_ASSERT_UI_THREAD();
  if (_disposed) co_return false;
  if (!_signedInUserId()) {
    AppLogger::debug(kTag, "Cannot start tracking because no user is logged in.");
    co_return isSampling();
  }
  _trackingWanted = true;
  if (_sampler) co_return true;

  std::shared_ptr<TrackingService> self = shared_from_this();  // the build may outlive this call's caller
  auto build = [self] { return self->initEngine(); };
  Task<void> building = _startBuild.run(build);
  co_await std::move(building);  // a failure reaches the caller and nothing starts
  // A stop that came meanwhile wins; a start that came meanwhile may be sampling already.
  if (_disposed || !_trackingWanted || _sampler) co_return isSampling();

  // Nothing runs while idle; a window remembered from before is stale.
  _currentWindow.reset();
  _lastSeen.reset();
  std::weak_ptr<TrackingService> weak = self;
  _sampler = std::make_unique<PeriodicTimer>(kSampleInterval, [weak] {
    auto service = weak.lock();
    if (!service) return;
    auto sample = [](std::shared_ptr<TrackingService> tracker) -> Task<void> { co_await tracker->_pollActiveWindow(); };
    spawn(sample(std::move(service)), kTag);
  });
  co_await _pollActiveWindow();
  co_return isSampling();  // a stop may have come during the first sample
}

Task<void> TrackingService::stop() {
  TOVRA_ASSERT_UI_THREAD();
  if (_disposed) co_return;
  _trackingWanted = false;
  if (!_sampler) co_return;
  _sampler.reset();
  // Taken at once, so that a start that comes while the end is stored begins from a clean state.
  std::optional<AppSession> ended = _takeEndedSession(std::nullopt);
  _currentWindow.reset();
  _publish(std::nullopt);
  if (!ended) co_return;
  std::exception_ptr failure = co_await captureFailure(_storeEndedSession(_repository, _preferences, _aggregation, std::move(*ended)));
  logFailure(kTag, "Failed to end session", failure);
}

void TrackingService::dispose() {
  TOVRA_ASSERT_UI_THREAD();
  if (_disposed) return;
  std::optional<AppSession> ended = _takeEndedSession(std::nullopt);
  _disposed = true;
  _trackingWanted = false;
  _sampler.reset();
  if (_watcher) _watcher->dispose();
  if (ended) spawn(_storeEndedSessionQuietly(_repository, _preferences, _aggregation, std::move(*ended)), kTag);
}

Task<bool> TrackingService::checkAccessibilityPermission() { co_return true; }

// --- Sampling -----------------------------------------------------------------------------------------

Task<void> TrackingService::_pollActiveWindow() {
  TOVRA_ASSERT_UI_THREAD();
  if (_busy) co_return;  // a tick that comes while a sample runs is dropped, not queued
  _busy = true;
  struct ClearBusy {
    bool* busy;
    ~ClearBusy() { *busy = false; }
  } clearBusy{&_busy};
  co_await _pollActiveWindowOnce();
}

Task<void> TrackingService::_pollActiveWindowOnce() {
  std::exception_ptr failure = co_await captureFailure(_sample());
  if (!failure) co_return;
  if (_disposed || failureIs<DatabaseClosedError>(failure)) {
    AppLogger::debug(kTag, "Database closed or service disposed during poll.");
  } else {
    logFailure(kTag, "Error in _pollActiveWindow", failure, AppLogger::Level::error);
    std::exception_ptr endFailure = co_await captureFailure(_endCurrentSession(std::nullopt));
    logFailure(kTag, "Failed to end session", endFailure);
  }
  _currentWindow.reset();
  _publish(std::nullopt);
}

Task<void> TrackingService::_sample() {
  if (!_signedInUserId()) {
    AppLogger::debug(kTag, "Skipping poll cycle: no authenticated user.");
    // The user signed out: their running session ends here so that its time reaches the blocks.
    co_await _endCurrentSession(std::nullopt);
    _currentWindow.reset();
    _publish(std::nullopt);
    co_return;
  }

  std::optional<EncodableMap> answer = co_await _windowChannel->getActiveWindow();
  std::optional<WindowInfo> reply;
  if (answer) reply = WindowInfo::fromMap(*answer);
  if (_disposed || !_sampler) co_return;  // disposed or stopped while the runner answered

  if (!reply || kLockScreenApps.contains(reply->appName) || _isPrivateOrBlacklisted(*reply)) {
    co_await _endCurrentSession(std::nullopt);
    _currentWindow.reset();
    _publish(std::nullopt);
    co_return;
  }

  _publish(reply);
  co_await _handleWindowUpdate(std::move(*reply));
}

bool TrackingService::_isPrivateOrBlacklisted(const WindowInfo& window) const {
  const std::string title = lowerCase(window.windowTitle);
  for (const char* marker : kPrivateWindowMarkers)
    if (title.find(marker) != std::string::npos) return true;

  const std::string appName = lowerCase(window.appName);
  for (const std::string& entry : _excludedApps) {
    if (isBlank(entry)) continue;
    if (appName.find(lowerCase(entry)) != std::string::npos) return true;  // equality included
  }

  if (auto domain = extractUrlDomain(window.appName, window.windowTitle, window.url)) {
    for (const std::string& entry : _excludedDomains) {
      if (isBlank(entry)) continue;
      const std::string excluded = lowerCase(entry);
      // The domain itself and its subdomains, not a domain that merely ends in the same letters.
      if (*domain == excluded || domain->ends_with("." + excluded)) return true;
    }
  }

  if (auto engine = _categoryEngine) {
    if (isDoNotTrack(*engine->resolve(window.appName, window.windowTitle, window.url))) return true;
  }
  return false;
}

Task<void> TrackingService::_handleWindowUpdate(WindowInfo window) {
  if (_disposed || !_signedInUserId()) co_return;
  const DateTime at = DateTime::now();
  if (!_categoryEngine) co_await initEngine();
  if (_disposed || !_categoryEngine) co_return;

  if (!_categoryEngine->hasMatchingRule(window.appName, window.windowTitle, window.url)) {
    if (!_watcher) _watcher = _makeWatcher();
    _watcher->check(window);  // in the background: the sample does not wait
  }

  if (!_currentWindow) {
    co_await _startNewSession(window, at);
  } else if (_currentWindow->appName == window.appName) {
    if (_currentWindow->windowTitle != window.windowTitle) {
      _currentWindow = window;
      if (_sessionId) co_await _rewriteRunningSession();
    }
  } else {
    co_await _endCurrentSession(at);
    co_await _startNewSession(window, at);
  }

  if (_disposed || !_sampler) co_return;
  _currentWindow = std::move(window);
  _lastSeen = at;
  if (_sessionId) _heartbeat.seen(at);
}

// --- Sessions -----------------------------------------------------------------------------------------

AppSession TrackingService::_classified(AppSession session, const WindowInfo& window) const {
  session.category = _categoryEngine->resolve(window.appName, window.windowTitle, window.url);
  session.categoryId = session.category->id;
  session.project = _projectEngine ? _projectEngine->resolve(window.appName, window.windowTitle, window.url) : nullptr;
  session.projectId = session.project ? session.project->id : std::nullopt;
  return session;
}

Task<void> TrackingService::_startNewSession(WindowInfo window, DateTime at) {
  if (_disposed || !_sampler) co_return;  // a sample that outlived stop() starts nothing
  auto userId = _signedInUserId();
  if (!userId) co_return;
  if (!_categoryEngine) co_await initEngine();
  if (_disposed || !_categoryEngine) co_return;

  AppSession session{.id = Uuid::v4(),
                     .userId = *userId,
                     .appName = window.appName,
                     .windowTitle = sessionWindowTitle(window),
                     .startTime = at};
  session = _classified(std::move(session), window);
  _sessionId = session.id;
  _sessionUserId = userId;
  _sessionStart = at;
  // Current at once, so that a failure below ends this session and not the one before.
  _currentWindow = std::move(window);
  _lastSeen = at;
  _heartbeat.started(*session.id, *userId, at);
  co_await _repository->upsert(std::move(session));
}

Task<void> TrackingService::_rewriteRunningSession() {
  AppSession session{.id = _sessionId,
                     .userId = _sessionUserId,
                     .appName = _currentWindow->appName,
                     .windowTitle = sessionWindowTitle(*_currentWindow),
                     .startTime = *_sessionStart};
  session = _classified(std::move(session), *_currentWindow);
  co_await _repository->upsert(std::move(session));
}

DateTime TrackingService::resolveSessionEnd(DateTime end, DateTime lastSeen) {
  return end - lastSeen <= kMaxSampleGap ? end : lastSeen;
}

// Takes the running session out of the service (so no one ends it twice) as its final record.
std::optional<AppSession> TrackingService::_takeEndedSession(std::optional<DateTime> at) {
  if (_disposed || !_sessionId || !_sessionStart || !_currentWindow || !_sessionUserId) return std::nullopt;
  // Never missing: a session starts only once the engines exist, and they are only ever replaced.
  if (!_categoryEngine) return std::nullopt;
  DateTime end = at.value_or(DateTime::now());
  if (_lastSeen) end = resolveSessionEnd(end, *_lastSeen);
  const std::int64_t seconds = (end - *_sessionStart).count() / 1'000'000;  // truncated toward zero

  AppSession session{.id = _sessionId,
                     .userId = _sessionUserId,
                     .appName = _currentWindow->appName,
                     .windowTitle = sessionWindowTitle(*_currentWindow),
                     .startTime = *_sessionStart,
                     .endTime = end,
                     .durationSeconds = seconds};
  session = _classified(std::move(session), *_currentWindow);
  _sessionId.reset();
  _sessionUserId.reset();
  _sessionStart.reset();
  _heartbeat.forget();
  return session;
}

Task<void> TrackingService::_endCurrentSession(std::optional<DateTime> at) {
  std::optional<AppSession> ended = _takeEndedSession(at);
  if (!ended) co_return;
  co_await _storeEndedSession(_repository, _preferences, _aggregation, std::move(*ended));
}

Task<void> TrackingService::_storeEndedSession(std::shared_ptr<AppRepository> repository, PreferencesStore* preferences,
                                               AggregationService aggregation, AppSession ended) {
  const std::string sessionId = ended.id.value_or("");
  const std::string userId = *ended.userId;
  const DateTime startTime = ended.startTime;
  if (isDoNotTrack(*ended.category)) {
    // The rules changed under the running session: it must not stay stored, and its time leaves the blocks.
    co_await repository->remove(ended);
    std::vector<AppSession> removed{std::move(ended)};
    co_await aggregation.rebuildDay(*repository, *preferences, userId, startTime, std::move(removed));
  } else {
    co_await repository->upsert(std::move(ended));
    co_await aggregation.rebuildDay(*repository, *preferences, userId, startTime);
  }
  SessionHeartbeat::ended(*preferences, sessionId);
}

Task<void> TrackingService::_storeEndedSessionQuietly(std::shared_ptr<AppRepository> repository,
                                                      PreferencesStore* preferences, AggregationService aggregation,
                                                      AppSession ended) {
  std::exception_ptr failure = co_await captureFailure(
      _storeEndedSession(std::move(repository), preferences, std::move(aggregation), std::move(ended)));
  logFailure(kTag, "Failed to end session", failure);
}

// --- Engines ------------------------------------------------------------------------------------------

Task<void> TrackingService::initEngine() {
  if (_disposed) co_return;
  co_await loadBlacklist();
  if (_disposed) co_return;
  std::exception_ptr failure = co_await captureFailure(_buildEngines());
  if (!failure) co_return;
  logFailure(kTag, "Error initializing tracking engine", failure, AppLogger::Level::error);
  std::rethrow_exception(failure);
}

Task<void> TrackingService::_buildEngines() {
  std::vector<Category> categories = co_await _repository->get<Category>(ReadPolicy::localOnly);
  std::vector<TrackingRule> rules = co_await _repository->get<TrackingRule>(ReadPolicy::localOnly);
  std::vector<ProjectAssignmentRule> projectRules = co_await _repository->get<ProjectAssignmentRule>(ReadPolicy::localOnly);
  const std::optional<std::string> userId = _signedInUserId();

  auto miscellaneous = std::find_if(categories.begin(), categories.end(),
                                    [](const Category& c) { return lowerCase(c.displayName) == "miscellaneous"; });
  Category defaultCategory = Category::builtInMiscellaneous();
  defaultCategory.userId = userId;
  if (miscellaneous != categories.end()) defaultCategory = *miscellaneous;

  std::vector<TrackingRule> userRules;
  std::vector<TrackingRule> globalRules;
  for (auto& rule : rules) {
    if (!rule.userId)
      globalRules.push_back(std::move(rule));
    else if (userId && *rule.userId == *userId)
      userRules.push_back(std::move(rule));
  }
  std::erase_if(projectRules, [&](const ProjectAssignmentRule& rule) { return !userId || rule.userId != userId; });

  auto categoryEngine = std::make_shared<const CategorizationEngine>(userRules, globalRules, std::move(defaultCategory));
  auto projectEngine = std::make_shared<const ProjectAssignmentEngine>(projectRules);
  _categoryEngine = std::move(categoryEngine);
  _projectEngine = std::move(projectEngine);
}

Task<void> TrackingService::loadBlacklist() {
  try {
    _excludedApps = _preferences->getStringList(kExcludedAppsKey).value_or(defaultExcludedApps());
    _excludedDomains = _preferences->getStringList(kExcludedDomainsKey).value_or(defaultExcludedDomains());
  } catch (const std::exception& e) {
    AppLogger::error(kTag, "Error loading blacklist", e.what());
  }
  co_return;
}

// --- Unrecognised windows and rule changes ------------------------------------------------------------

std::shared_ptr<UnrecognisedWindowWatcher> TrackingService::_makeWatcher() {
  std::weak_ptr<TrackingService> weak = weak_from_this();
  UnrecognisedWindowWatcher::Host host{
      .isTracking =
          [weak] {
            auto self = weak.lock();
            return self && !self->_disposed && self->isSampling() && self->_signedInUserId().has_value();
          },
      .adoptRules = [weak](bool announce) { return _adoptRules(weak.lock(), announce); },
  };
  return std::make_shared<UnrecognisedWindowWatcher>(_repository, std::move(host));
}

Task<void> TrackingService::_adoptRules(std::shared_ptr<TrackingService> self, bool announce) {
  if (!self) co_return;
  co_await self->initEngine();
  co_await self->recalculateCategories();
  if (announce && self->_onRulesUpdated) self->_onRulesUpdated();
}

Task<void> TrackingService::refreshRules() {
  if (_disposed) co_return;
  auto refresh = [](TrackingService* self) -> Task<void> {
    co_await self->_buildEngines();
    co_await self->recalculateCategories();
    co_await self->recalculateProjects();
  };
  std::exception_ptr failure = co_await captureFailure(refresh(this));
  if (failure) {
    logFailure(kTag, "Error refreshing rules", failure, AppLogger::Level::error);
    co_return;
  }
  AppLogger::debug(kTag, "Rules refreshed and active sessions updated.");
  if (_onRulesUpdated) _onRulesUpdated();
}

Task<void> TrackingService::recalculateCategories() {
  if (_disposed) co_return;
  if (!_categoryEngine) co_await initEngine();
  const std::optional<std::string> userId = _signedInUserId();
  if (!userId || !_categoryEngine) co_return;
  // Each session is judged with the engine current at that moment. The walk yields between writes, and a
  // sign-out then may drop the last other owner of this service: the step keeps it alive.
  SessionReclassifier::Step step =
      SessionReclassifier::categoryStep([self = shared_from_this()] { return self->_categoryEngine; });
  co_await SessionReclassifier::run(_repository, _preferences, _aggregation, *userId, std::move(step));
}

Task<void> TrackingService::recalculateProjects() {
  if (_disposed) co_return;
  if (!_projectEngine) co_await initEngine();
  const std::optional<std::string> userId = _signedInUserId();
  if (!userId || !_projectEngine) co_return;
  SessionReclassifier::Step step =
      SessionReclassifier::projectStep([self = shared_from_this()] { return self->_projectEngine; });
  co_await SessionReclassifier::run(_repository, _preferences, _aggregation, *userId, std::move(step));
}

}  // namespace tovra
