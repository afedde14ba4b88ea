// UnrecognisedWindowWatcher: what tracking does about a window that no rule knows.
//
// Each such window is looked into once per run, by its asked key (the application and its domain, not
// the title): a rule for it may already be among the stored rules (the read also refreshes them from the
// backend). When there is none, an anonymous categorisation request is queued for the backend, and the
// stored rules are looked at again every five seconds, at most 23 times, while tracking runs. A rule
// found goes back to the tracker (Host::adoptRules), which rebuilds its engines and classifies the
// stored sessions again. A check that fails forgets its key, so that a later sample looks again.
//
// Create it with std::make_shared: checks hold it while they run, watch timers hold it weakly.
// UI thread only; log lines carry the tag "TrackingService", whose job this is.
#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "app/core/async/task.h"
#include "app/models/tracking_rule.h"
#include "app/models/window_info.h"

namespace tovra {

class AppRepository;

class UnrecognisedWindowWatcher : public std::enable_shared_from_this<UnrecognisedWindowWatcher> {
 public:
  static constexpr const char* kTag = "TrackingService";
  static constexpr std::chrono::seconds kRulePollInterval{5};
  static constexpr int kMaxRuleLookups = 23;

  // The tracker, as the watcher sees it.
  struct Host {
    // Tracking runs for a signed-in user: a watch stops at its first tick without it.
    std::function<bool()> isTracking;
    // A rule for a watched window has arrived: rebuild the engines, classify the sessions again and, when
    // `announce`, tell the screens (a watch does; the first lookup does not).
    std::function<Task<void>(bool announce)> adoptRules;
  };

  UnrecognisedWindowWatcher(std::shared_ptr<AppRepository> repository, Host host);
  ~UnrecognisedWindowWatcher();
  UnrecognisedWindowWatcher(const UnrecognisedWindowWatcher&) = delete;
  UnrecognisedWindowWatcher& operator=(const UnrecognisedWindowWatcher&) = delete;

  // Starts looking into `window` in the background, unless its key was looked into already.
  void check(const models::WindowInfo& window);
  // Final: stops every watch; later checks and lookups do nothing.
  void dispose();

  // "app|domain|" for a window with a domain, else "app||". Case-sensitive.
  static std::string askedKeyOf(const models::WindowInfo& window);
  // Categorisation requests carry the window title only under cloud sync, not while the choice is unknown.
  static bool includeWindowTitleInCategorizationRequest();
  // The name-based id every device computes for the same request: a version 5 UUID in the URL namespace
  // of "tovra:categorization_request:<app>:<domain>:<title>", all lower-cased, empty parts when absent.
  static std::string categorizationRequestId(std::string_view appName, const std::optional<std::string>& domain,
                                             const std::optional<std::string>& title);

 private:
  struct RulePoll;

  static Task<void> _check(std::shared_ptr<UnrecognisedWindowWatcher> self, models::WindowInfo window, std::string key);
  static Task<std::optional<models::TrackingRule>> _findRuleRemote(std::shared_ptr<UnrecognisedWindowWatcher> self,
                                                                   std::string appName, std::optional<std::string> domain);
  static Task<void> _queueCategorizationRequest(std::shared_ptr<UnrecognisedWindowWatcher> self, models::WindowInfo window);
  void _pollForNewRule(std::string appName, std::optional<std::string> domain);
  static Task<void> _rulePollTick(std::shared_ptr<UnrecognisedWindowWatcher> self, std::shared_ptr<RulePoll> poll);
  void _dropRulePoll(const std::shared_ptr<RulePoll>& poll);

  std::shared_ptr<AppRepository> _repository;
  Host _host;
  bool _disposed = false;
  std::set<std::string> _askedKeys;
  std::list<std::shared_ptr<RulePoll>> _rulePolls;
};

}  // namespace tovra
