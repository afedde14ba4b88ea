// TrackingService: turns the window in front of the user into app sessions.
//
// While a user is signed in and tracking runs, it asks the runner every five seconds (and once at
// start) which window is active. Windows that must not be recorded end the running session: an empty
// reply, a lock screen, a private browser window, an excluded application or domain, a window the rules
// put into Do Not Track, and a failed sample. Otherwise the same application extends the running
// session (a new title rewrites it under the same id and start) and another application ends it and
// starts the next one. A session ends at the time asked for, or at its last sample when that is more
// than two minutes older (the machine slept); each ended session rebuilds its day's 15-minute blocks.
//
// The running session is stored without an end (the screens show it as running) and marked in a small
// file beside the preferences (SessionHeartbeat) with the last time its window was seen, about once a
// minute; a session the process never got to end is closed from that mark at the next start
// (OpenSessionRepair).
// Whatever stops tracking ends and stores the running session: stop(), a sample that finds nobody
// signed in, or dispose(). Its record keeps the user it was started for.
//
// Windows that no rule knows go to the UnrecognisedWindowWatcher; rule changes rebuild the engines and
// classify the stored sessions again (SessionReclassifier).
//
// Create it with std::make_shared: timers and background work hold it weakly or keep it alive while
// they run. UI thread only; every log line carries the tag "TrackingService".
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/async/scheduler.h"
#include "app/core/async/single_flight.h"
#include "app/core/async/stream.h"
#include "app/core/async/task.h"
#include "app/core/time/date_time.h"
#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/models/tracking_rule.h"
#include "app/models/window_info.h"
#include "app/services/aggregation/aggregation_service.h"
#include "app/services/auth/supabase_service.h"
#include "app/services/categories/categorization_engine.h"
#include "app/services/categories/project_assignment_engine.h"
#include "app/services/tracking/session_heartbeat.h"
#include "app/services/tracking/unrecognised_window_watcher.h"

namespace tovra {

class AppRepository;
class PreferencesStore;
class WindowChannelClient;

class TrackingService : public std::enable_shared_from_this<TrackingService> {
 public:
  static constexpr const char* kTag = "TrackingService";
  static constexpr const char* kExcludedAppsKey = "blacklist_apps";
  static constexpr const char* kExcludedDomainsKey = "blacklist_domains";

  static constexpr std::chrono::seconds kSampleInterval{5};
  static constexpr std::chrono::seconds kRulePollInterval = UnrecognisedWindowWatcher::kRulePollInterval;
  static constexpr int kMaxRuleLookups = UnrecognisedWindowWatcher::kMaxRuleLookups;
  // A session whose last sample is older than this at its end ends at that sample.
  static constexpr std::chrono::seconds kMaxSampleGap{120};

  // Used while the preference is absent.
  static const std::vector<std::string>& defaultExcludedApps();
  static const std::vector<std::string>& defaultExcludedDomains();

  // `preferences` must outlive the service; `aggregation` rebuilds the days of ended sessions.
  TrackingService(std::shared_ptr<AppRepository> repository, PreferencesStore& preferences,
                  std::shared_ptr<WindowChannelClient> windowChannel, SupabaseService account,
                  AggregationService aggregation);
  ~TrackingService();
  TrackingService(const TrackingService&) = delete;
  TrackingService& operator=(const TrackingService&) = delete;

  // Tracking on or off: the last request wins, however the calls interleave with the building of the
  // engines. start builds the engines (a failure reaches the caller and nothing starts), creates the
  // five-second timer and takes one sample at once; a start while one is building joins that build, and
  // a start while sampling does nothing more. Returns whether sampling runs when it is done (false
  // without a signed-in user, or when a stop came after it).
  Task<bool> start();
  // Stops sampling and ends the running session at now (by the two-minute rule). A start still
  // building its engines then does not start.
  Task<void> stop();
  // Final: cancels every timer, stops publishing, stores the running session's end in the background,
  // and makes every later operation do nothing.
  void dispose();
  bool isSampling() const { return static_cast<bool>(_sampler); }

  // Reloads the exclusion lists and builds both engines from the local store. Failures are logged and
  // rethrown; the previous engines stay.
  Task<void> initEngine();
  // Reloads "blacklist_apps" and "blacklist_domains".
  Task<void> loadBlacklist();
  // There is nothing to grant on this platform.
  Task<bool> checkAccessibilityPermission();

  // None before the first initEngine. The screens classify with it.
  std::shared_ptr<const CategorizationEngine> categorizationEngine() const { return _categoryEngine; }
  std::shared_ptr<const ProjectAssignmentEngine> projectEngine() const { return _projectEngine; }

  // Each accepted window just before its session handling; none when the current window is cleared or
  // a sample is skipped for lack of a user.
  Stream<std::optional<models::WindowInfo>>& windowUpdates() { return _windowUpdates; }
  // Called after rules were refreshed or a watched-for rule arrived.
  void setOnRulesUpdated(std::function<void()> callback) { _onRulesUpdated = std::move(callback); }

  // Rebuilds the engines from the local store, then classifies the stored sessions again (categories,
  // then projects) and calls onRulesUpdated. Never throws.
  Task<void> refreshRules();
  // Classifies the category of every stored session of the signed-in user again. Sessions that now fall
  // into Do Not Track are deleted; every touched day is rebuilt.
  Task<void> recalculateCategories();
  // The same for projects; nothing is deleted.
  Task<void> recalculateProjects();

  // Categorisation requests carry the window title only under cloud sync.
  static bool includeWindowTitleInCategorizationRequest() {
    return UnrecognisedWindowWatcher::includeWindowTitleInCategorizationRequest();
  }
  // The id every device computes for the same request (UnrecognisedWindowWatcher).
  static std::string categorizationRequestId(std::string_view appName, const std::optional<std::string>& domain,
                                             const std::optional<std::string>& title) {
    return UnrecognisedWindowWatcher::categorizationRequestId(appName, domain, title);
  }
  // The end of a session asked to end at `end` whose last sample was at `lastSeen`.
  static DateTime resolveSessionEnd(DateTime end, DateTime lastSeen);

 private:
  std::optional<std::string> _signedInUserId() const;
  void _publish(std::optional<models::WindowInfo> window);
  std::shared_ptr<UnrecognisedWindowWatcher> _makeWatcher();
  static Task<void> _adoptRules(std::shared_ptr<TrackingService> self, bool announce);

  Task<void> _pollActiveWindow();
  Task<void> _pollActiveWindowOnce();
  Task<void> _sample();
  bool _isPrivateOrBlacklisted(const models::WindowInfo& window) const;
  Task<void> _handleWindowUpdate(models::WindowInfo window);
  Task<void> _startNewSession(models::WindowInfo window, DateTime at);
  Task<void> _rewriteRunningSession();
  Task<void> _endCurrentSession(std::optional<DateTime> at);
  std::optional<models::AppSession> _takeEndedSession(std::optional<DateTime> at);
  Task<void> _buildEngines();
  models::AppSession _classified(models::AppSession session, const models::WindowInfo& window) const;
  static Task<void> _storeEndedSession(std::shared_ptr<AppRepository> repository, PreferencesStore* preferences,
                                       AggregationService aggregation, models::AppSession ended);
  static Task<void> _storeEndedSessionQuietly(std::shared_ptr<AppRepository> repository,
                                              PreferencesStore* preferences, AggregationService aggregation,
                                              models::AppSession ended);

  std::shared_ptr<AppRepository> _repository;
  PreferencesStore* _preferences;
  std::shared_ptr<WindowChannelClient> _windowChannel;
  SupabaseService _account;
  AggregationService _aggregation;

  std::unique_ptr<PeriodicTimer> _sampler;
  bool _trackingWanted = false;  // the last start or stop asked for
  SingleFlight<void> _startBuild;  // the engines a start builds; later starts join it
  bool _busy = false;
  bool _disposed = false;

  std::optional<models::WindowInfo> _currentWindow;
  std::optional<std::string> _sessionId;
  std::optional<std::string> _sessionUserId;
  std::optional<DateTime> _sessionStart;
  std::optional<DateTime> _lastSeen;
  SessionHeartbeat _heartbeat;

  std::shared_ptr<const CategorizationEngine> _categoryEngine;
  std::shared_ptr<const ProjectAssignmentEngine> _projectEngine;
  std::vector<std::string> _excludedApps;
  std::vector<std::string> _excludedDomains;

  std::shared_ptr<UnrecognisedWindowWatcher> _watcher;

  Stream<std::optional<models::WindowInfo>> _windowUpdates;
  std::function<void()> _onRulesUpdated;
};

}  // namespace tovra
