#include "app/services/tracking_service.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "app/core/async/spawn.h"
#include "app/core/ids/uuid.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/error_text.h"
#include "app/models/categorization_request.h"
#include "app/models/project_assignment_rule.h"
#include "app/platform/channels/window_channel_client.h"
#include "app/store/offline/read_policy.h"
#include "app/store/offline/record_query.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/aggregation_service.h"
#include "app/services/lower_case.h"
#include "app/services/url_domain.h"
#include "app/store/app_repository.h"
#include "app/store/data_storage_preference.h"

namespace tovra {
namespace {

using models::AppSession;
using models::CategorizationRequest;
using models::Category;
using models::ProjectAssignmentRule;
using models::TrackingRule;
using models::WindowInfo;

constexpr const char* kTag = TrackingService::kTag;

// Compared exactly: these are the names the desktop reports for its lock and screen-saver screens.
const std::set<std::string, std::less<>> kLockScreenApps = {"loginwindow", "ScreenSaverEngine", "ScreenSaver",
                                                             "LockApp"};
const char* const kPrivateWindowMarkers[] = {"incognito", "inprivate", "private browsing", "private window"};

bool mentionsClosedDatabase(const std::string& text) { return text.find("database_closed") != std::string::npos; }

// An empty or blank exclusion entry would be contained in every name: it excludes nothing.
bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

bool isPresent(const std::optional<std::string>& criterion) { return criterion && !criterion->empty(); }

bool isDoNotTrack(const Category& category) {
  return category.id == Category::kDoNotTrackId || lowerCase(category.displayName) == "do not track";
}

// Browser sessions keep their domain in front of the title, so the domain can be found again later
// from the stored title alone.
std::string sessionWindowTitle(const WindowInfo& window) {
  auto domain = extractUrlDomain(window.appName, window.windowTitle, window.url);
  return domain ? *domain + " | " + window.windowTitle : window.windowTitle;
}

// The asked key: app|domain| for a browser window with a domain, else app||.
std::string askedKeyOf(const WindowInfo& window) {
  auto domain = extractUrlDomain(window.appName, window.windowTitle, window.url);
  return domain ? window.appName + "|" + *domain + "|" : window.appName + "||";
}

std::optional<std::int64_t> storedCategoryId(const AppSession& session) {
  if (session.category && session.category->id) return session.category->id;
  return session.categoryId;
}

std::optional<std::string> storedProjectId(const AppSession& session) {
  if (session.projectId) return session.projectId;
  if (session.project) return session.project->id;
  return std::nullopt;
}

// Local midnights in the order first seen.
void markDay(std::vector<DateTime>& days, const DateTime& startTime) {
  const DateTime day = startTime.toLocal().startOfLocalDay();
  if (std::none_of(days.begin(), days.end(), [&](const DateTime& d) { return d.isAtSameMomentAs(day); }))
    days.push_back(day);
}

}  // namespace

struct TrackingService::RulePoll {
  std::string appName;
  std::optional<std::string> domain;
  int attempts = 0;
  PeriodicTimer timer;
};

const std::vector<std::string>& TrackingService::defaultExcludedApps() {
  static const std::vector<std::string> apps = {"Keychain Access", "1Password",       "LastPass",
                                                "Bitwarden",       "System Settings", "System Preferences"};
  return apps;
}

const std::vector<std::string>& TrackingService::defaultExcludedDomains() {
  static const std::vector<std::string> domains = {"chase.com", "bankofamerica.com", "wellsfargo.com", "paypal.com",
                                                   "accounts.google.com"};
  return domains;
}

TrackingService::TrackingService(std::shared_ptr<AppRepository> repository, PreferencesStore& preferences,
                                 std::shared_ptr<WindowChannelClient> windowChannel, SupabaseService account)
    : _repository(std::move(repository)),
      _preferences(&preferences),
      _windowChannel(std::move(windowChannel)),
      _account(account) {}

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

Task<void> TrackingService::start() {
  if (_disposed) co_return;
  if (!_signedInUserId()) {
    AppLogger::debug(kTag, "Cannot start tracking because no user is logged in.");
    co_return;
  }
  if (_sampler || _starting) co_return;

  _starting = true;
  const std::uint64_t stopsBefore = _stopCount;
  std::exception_ptr failure;
  try {
    co_await initEngine();
  } catch (...) {
    failure = std::current_exception();
  }
  _starting = false;
  if (failure) std::rethrow_exception(failure);
  if (_disposed || _sampler || _stopCount != stopsBefore) co_return;

  // Nothing runs while idle; a window remembered from before is stale.
  _currentWindow.reset();
  _lastSeen.reset();
  std::weak_ptr<TrackingService> weak = weak_from_this();
  _sampler = std::make_unique<PeriodicTimer>(kSampleInterval, [weak] {
    auto self = weak.lock();
    if (!self) return;
    auto sample = [](std::shared_ptr<TrackingService> service) -> Task<void> { co_await service->_pollActiveWindow(); };
    spawn(sample(std::move(self)), kTag);
  });
  co_await _pollActiveWindow();
}

Task<void> TrackingService::stop() {
  if (_disposed) co_return;
  if (!_sampler) {
    if (_starting) ++_stopCount;
    co_return;
  }
  _sampler.reset();
  std::exception_ptr failure;
  try {
    co_await _endCurrentSession(std::nullopt);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    const std::string text = errorText(failure);
    if (mentionsClosedDatabase(text))
      AppLogger::debug(kTag, "Database closed while ending the session: " + text);
    else
      AppLogger::warning(kTag, "Failed to end session", text);
  }
  _currentWindow.reset();
  _publish(std::nullopt);
}

void TrackingService::dispose() {
  if (_disposed) return;
  std::optional<AppSession> ended;
  if (_sessionId && _sessionStart && _currentWindow && _sessionUserId && _categoryEngine)
    ended = _takeEndedSession(std::nullopt);
  _disposed = true;
  _sampler.reset();
  for (auto& poll : _rulePolls) poll->timer.stop();
  _rulePolls.clear();
  if (ended) spawn(_storeEndedSessionQuietly(_repository, _preferences, std::move(*ended)), kTag);
}

Task<bool> TrackingService::checkAccessibilityPermission() { co_return true; }

// --- Sampling -----------------------------------------------------------------------------------------

Task<void> TrackingService::_pollActiveWindow() {
  if (_busy) co_return;  // a tick that comes while a sample runs is dropped, not queued
  _busy = true;
  struct ClearBusy {
    bool* busy;
    ~ClearBusy() { *busy = false; }
  } clearBusy{&_busy};
  co_await _pollActiveWindowOnce();
}

Task<void> TrackingService::_pollActiveWindowOnce() {
  std::exception_ptr failure;
  try {
    if (!_signedInUserId()) {
      AppLogger::debug(kTag, "Skipping poll cycle: no authenticated user.");
      // The user signed out: their running session ends here so that its time reaches the blocks.
      co_await _endCurrentSession(std::nullopt);
      _currentWindow.reset();
      _publish(std::nullopt);
      co_return;
    }

    std::optional<WindowInfo> reply = co_await _windowChannel->getActiveWindow();
    if (_disposed || !_sampler) co_return;  // disposed or stopped while the runner answered

    if (!reply || kLockScreenApps.contains(reply->appName) || _isPrivateOrBlacklisted(*reply)) {
      co_await _endCurrentSession(std::nullopt);
      _currentWindow.reset();
      _publish(std::nullopt);
      co_return;
    }

    _publish(reply);
    co_await _handleWindowUpdate(std::move(*reply));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;

  const std::string text = errorText(failure);
  if (_disposed || mentionsClosedDatabase(text)) {
    AppLogger::debug(kTag, "Database closed or service disposed during poll.");
  } else {
    AppLogger::error(kTag, "Error in _pollActiveWindow", text, currentStackTrace());
    std::exception_ptr endFailure;
    try {
      co_await _endCurrentSession(std::nullopt);
    } catch (...) {
      endFailure = std::current_exception();
    }
    if (endFailure) AppLogger::warning(kTag, "Failed to end session", errorText(endFailure));
  }
  _currentWindow.reset();
  _publish(std::nullopt);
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

  if (!_categoryEngine->hasMatchingRule(window.appName, window.windowTitle, window.url)) {
    std::string key = askedKeyOf(window);
    if (!_askedKeys.contains(key)) {
      if (auto self = weak_from_this().lock()) {
        _askedKeys.insert(key);
        spawn(_checkUnrecognisedWindow(std::move(self), window, std::move(key)), kTag);
      }
    }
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
AppSession TrackingService::_takeEndedSession(std::optional<DateTime> at) {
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
  return session;
}

Task<void> TrackingService::_endCurrentSession(std::optional<DateTime> at) {
  if (_disposed) co_return;
  if (!_sessionId || !_sessionStart || !_currentWindow || !_sessionUserId) co_return;
  if (!_categoryEngine) {
    co_await initEngine();
    if (_disposed || !_sessionId || !_sessionStart || !_currentWindow || !_sessionUserId) co_return;
  }
  AppSession ended = _takeEndedSession(at);
  co_await _storeEndedSession(_repository, _preferences, std::move(ended));
}

Task<void> TrackingService::_storeEndedSession(std::shared_ptr<AppRepository> repository, PreferencesStore* preferences,
                                               AppSession ended) {
  const std::string userId = *ended.userId;
  const DateTime startTime = ended.startTime;
  if (isDoNotTrack(*ended.category)) {
    // The rules changed under the running session: it must not stay stored, and its time leaves the blocks.
    co_await repository->remove(ended);
    std::vector<AppSession> removed{std::move(ended)};
    co_await AggregationService::rebuildDay(*repository, *preferences, userId, startTime, std::move(removed));
    co_return;
  }
  co_await repository->upsert(std::move(ended));
  co_await AggregationService::rebuildDay(*repository, *preferences, userId, startTime);
}

Task<void> TrackingService::_storeEndedSessionQuietly(std::shared_ptr<AppRepository> repository,
                                                      PreferencesStore* preferences, AppSession ended) {
  std::exception_ptr failure;
  try {
    co_await _storeEndedSession(std::move(repository), preferences, std::move(ended));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  const std::string text = errorText(failure);
  if (mentionsClosedDatabase(text))
    AppLogger::debug(kTag, "Database closed while ending the session: " + text);
  else
    AppLogger::warning(kTag, "Failed to end session", text);
}

// --- Engines ------------------------------------------------------------------------------------------

Task<void> TrackingService::initEngine() {
  if (_disposed) co_return;
  co_await loadBlacklist();
  if (_disposed) co_return;
  std::exception_ptr failure;
  try {
    co_await _buildEngines();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    AppLogger::error(kTag, "Error initializing tracking engine", errorText(failure), currentStackTrace());
    std::rethrow_exception(failure);
  }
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

// --- Unrecognised windows -----------------------------------------------------------------------------

bool TrackingService::includeWindowTitleInCategorizationRequest() {
  return DataPreferences::current() == DataStoragePreference::cloudSync;
}

std::string TrackingService::categorizationRequestId(std::string_view appName, const std::optional<std::string>& domain,
                                                     const std::optional<std::string>& title) {
  const std::string name = "tovra:categorization_request:" + lowerCase(appName) + ":" + lowerCase(domain.value_or("")) +
                           ":" + lowerCase(title.value_or(""));
  return Uuid::v5(Uuid::namespaceUrl, name);
}

Task<void> TrackingService::_checkUnrecognisedWindow(std::shared_ptr<TrackingService> self, WindowInfo window,
                                                     std::string key) {
  std::exception_ptr failure;
  try {
    auto domain = extractUrlDomain(window.appName, window.windowTitle, window.url);
    std::optional<TrackingRule> rule = co_await self->_findRuleRemote(window.appName, domain);
    if (rule) {
      AppLogger::debug(kTag, "Found matching rule remotely for " + window.appName + ". Reinitializing engine...");
      co_await self->initEngine();
      co_await self->recalculateCategories();
    } else {
      co_await self->_queueCategorizationRequest(window);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    AppLogger::warning(kTag, "Error handling remote check", errorText(failure));
    self->_askedKeys.erase(key);  // a later sample looks again
  }
}

Task<std::optional<TrackingRule>> TrackingService::_findRuleRemote(std::string appName, std::optional<std::string> domain) {
  if (_disposed) co_return std::nullopt;
  std::optional<TrackingRule> found;
  std::exception_ptr failure;
  try {
    // The default read policy answers from the local copy and refreshes it from the backend meanwhile,
    // so a rule added on the backend is found by a later lookup.
    if (domain) {
      const std::string wanted = lowerCase(*domain);
      RecordQuery query = RecordQuery::whereEquals("urlDomain", *domain);
      auto rules = co_await _repository->get<TrackingRule>(std::move(query));
      for (auto& rule : rules) {
        if (isPresent(rule.urlDomain) && lowerCase(*rule.urlDomain) == wanted) {
          found = std::move(rule);
          break;
        }
      }
    } else {
      const std::string wanted = lowerCase(appName);
      RecordQuery query = RecordQuery::whereEquals("appName", appName);
      auto rules = co_await _repository->get<TrackingRule>(std::move(query));
      for (auto& rule : rules) {
        if (isPresent(rule.appName) && lowerCase(*rule.appName) == wanted && !isPresent(rule.urlDomain) &&
            !isPresent(rule.windowTitleRegex)) {
          found = std::move(rule);
          break;
        }
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    const std::string text = errorText(failure);
    if (!_disposed && !mentionsClosedDatabase(text))
      AppLogger::warning(kTag, "Error finding rule remotely", text);
    else
      AppLogger::debug(kTag, "Error finding rule remotely (expected on logout/dispose): " + text);
    co_return std::nullopt;
  }
  co_return found;
}

Task<void> TrackingService::_queueCategorizationRequest(WindowInfo window) {
  if (_disposed) co_return;
  const std::optional<std::string> domain = extractUrlDomain(window.appName, window.windowTitle, window.url);
  std::optional<std::string> title;
  if (domain && includeWindowTitleInCategorizationRequest()) title = window.windowTitle;

  CategorizationRequest request{.id = categorizationRequestId(window.appName, domain, title),
                                .appName = window.appName,
                                .urlDomain = domain,
                                .windowTitle = title,
                                .createdAt = DateTime::now()};
  std::exception_ptr failure;
  try {
    co_await _repository->upsert(std::move(request));
    AppLogger::debug(kTag, "Categorization request queued for: " + window.appName + (domain ? " (" + *domain + ")" : ""));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) AppLogger::warning(kTag, "Failed to queue categorization request (already queued?)", errorText(failure));
  _pollForNewRule(window.appName, domain);
}

void TrackingService::_pollForNewRule(std::string appName, std::optional<std::string> domain) {
  if (_disposed) return;
  auto poll = std::make_shared<RulePoll>();
  poll->appName = std::move(appName);
  poll->domain = std::move(domain);
  std::weak_ptr<TrackingService> weakSelf = weak_from_this();
  std::weak_ptr<RulePoll> weakPoll = poll;
  poll->timer = PeriodicTimer(kRulePollInterval, [weakSelf, weakPoll] {
    auto self = weakSelf.lock();
    auto poll = weakPoll.lock();
    if (self && poll) spawn(_rulePollTick(std::move(self), std::move(poll)), kTag);
  });
  _rulePolls.push_back(std::move(poll));
}

void TrackingService::_dropRulePoll(const std::shared_ptr<RulePoll>& poll) {
  poll->timer.stop();
  _rulePolls.remove(poll);
}

Task<void> TrackingService::_rulePollTick(std::shared_ptr<TrackingService> self, std::shared_ptr<RulePoll> poll) {
  poll->attempts += 1;
  if (poll->attempts > kMaxRuleLookups || !self->_sampler || !self->_signedInUserId() || self->_disposed) {
    self->_dropRulePoll(poll);
    co_return;
  }
  AppLogger::debug(kTag, "Polling for new rule remote match (attempt " + std::to_string(poll->attempts) + ")...");
  std::exception_ptr failure;
  try {
    std::optional<TrackingRule> rule = co_await self->_findRuleRemote(poll->appName, poll->domain);
    if (rule) {
      AppLogger::debug(kTag, "New rule found via polling! Reinitializing engine...");
      self->_dropRulePoll(poll);
      co_await self->initEngine();
      co_await self->recalculateCategories();
      if (self->_onRulesUpdated) self->_onRulesUpdated();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    const std::string text = errorText(failure);
    AppLogger::warning(kTag, "Error polling for remote rule", text);
    if (mentionsClosedDatabase(text)) self->_dropRulePoll(poll);
  }
}

// --- Re-classification --------------------------------------------------------------------------------

Task<void> TrackingService::refreshRules() {
  if (_disposed) co_return;
  std::exception_ptr failure;
  try {
    co_await _buildEngines();
    co_await recalculateCategories();
    co_await recalculateProjects();
    AppLogger::debug(kTag, "Rules refreshed and active sessions updated.");
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    AppLogger::error(kTag, "Error refreshing rules", errorText(failure), currentStackTrace());
    co_return;
  }
  if (_onRulesUpdated) _onRulesUpdated();
}

Task<void> TrackingService::recalculateCategories() {
  if (_disposed) co_return;
  if (!_categoryEngine) co_await initEngine();
  std::vector<AppSession> sessions = co_await _repository->get<AppSession>(ReadPolicy::localOnly);
  const std::optional<std::string> userId = _signedInUserId();
  if (!userId) co_return;

  std::vector<DateTime> days;
  std::vector<AppSession> removed;
  for (AppSession& session : sessions) {
    // Another account's sessions on this device are not this user's rules to judge.
    if (session.userId != userId) continue;
    auto category = _categoryEngine->resolve(session.appName, session.windowTitle.value_or(""));
    if (isDoNotTrack(*category)) {
      AppLogger::debug(kTag, "Deleting session " + session.id.value_or("") + " for app " + session.appName +
                                 " as it resolves to Do Not Track category.");
      co_await _repository->remove(session);
      markDay(days, session.startTime);
      removed.push_back(std::move(session));
      continue;
    }
    if (storedCategoryId(session) == category->id) continue;
    session.category = category;
    session.categoryId = category->id;
    markDay(days, session.startTime);
    co_await _repository->upsert(std::move(session));
  }
  co_await _rebuildDays(*userId, std::move(days), std::move(removed));
}

Task<void> TrackingService::recalculateProjects() {
  if (_disposed) co_return;
  if (!_projectEngine) co_await initEngine();
  std::vector<AppSession> sessions = co_await _repository->get<AppSession>(ReadPolicy::localOnly);
  const std::optional<std::string> userId = _signedInUserId();
  if (!userId) co_return;

  std::vector<DateTime> days;
  for (AppSession& session : sessions) {
    if (session.userId != userId) continue;
    auto project = _projectEngine->resolve(session.appName, session.windowTitle.value_or(""));
    const std::optional<std::string> projectId = project ? project->id : std::nullopt;
    if (projectId == storedProjectId(session)) continue;
    session.project = project;
    session.projectId = projectId;
    markDay(days, session.startTime);
    co_await _repository->upsert(std::move(session));
  }
  std::vector<AppSession> noneRemoved;
  co_await _rebuildDays(*userId, std::move(days), std::move(noneRemoved));
}

Task<void> TrackingService::_rebuildDays(std::string userId, std::vector<DateTime> days, std::vector<AppSession> removed) {
  for (const DateTime& day : days)
    co_await AggregationService::rebuildDay(*_repository, *_preferences, userId, day, removed);
}

}  // namespace tovra
