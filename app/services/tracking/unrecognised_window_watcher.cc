#include "app/services/tracking/unrecognised_window_watcher.h"

#include <utility>
#include <vector>

#include "app/core/async/capture_failure.h"
#include "app/core/async/scheduler.h"
#include "app/core/async/spawn.h"
#include "app/core/ids/uuid.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/error_text.h"
#include "app/core/log/log_failure.h"
#include "app/core/sqlite/database_closed_error.h"
#include "app/core/time/date_time.h"
#include "app/models/categorization_request.h"
#include "app/services/sessions/lower_case.h"
#include "app/services/sessions/url_domain.h"
#include "app/store/app_repository.h"
#include "app/store/data_storage_preference.h"
#include "app/store/offline/record_query.h"

namespace tovra {
namespace {

using models::CategorizationRequest;
using models::TrackingRule;
using models::WindowInfo;

constexpr const char* kTag = UnrecognisedWindowWatcher::kTag;

bool isPresent(const std::optional<std::string>& criterion) { return criterion && !criterion->empty(); }

}  // namespace

struct UnrecognisedWindowWatcher::RulePoll {
  std::string appName;
  std::optional<std::string> domain;
  int attempts = 0;
  PeriodicTimer timer;
};

UnrecognisedWindowWatcher::UnrecognisedWindowWatcher(std::shared_ptr<AppRepository> repository, Host host)
    : _repository(std::move(repository)), _host(std::move(host)) {}

UnrecognisedWindowWatcher::~UnrecognisedWindowWatcher() { dispose(); }

void UnrecognisedWindowWatcher::dispose() {
  _disposed = true;
  for (auto& poll : _rulePolls) poll->timer.stop();
  _rulePolls.clear();
}

std::string UnrecognisedWindowWatcher::askedKeyOf(const WindowInfo& window) {
  auto domain = extractUrlDomain(window.appName, window.windowTitle, window.url);
  return domain ? window.appName + "|" + *domain + "|" : window.appName + "||";
}

bool UnrecognisedWindowWatcher::includeWindowTitleInCategorizationRequest() {
  return DataPreferences::uploadsToCloud();
}

std::string UnrecognisedWindowWatcher::categorizationRequestId(std::string_view appName,
                                                               const std::optional<std::string>& domain,
                                                               const std::optional<std::string>& title) {
  const std::string name = "tovra:categorization_request:" + lowerCase(appName) + ":" + lowerCase(domain.value_or("")) +
                           ":" + lowerCase(title.value_or(""));
  return Uuid::v5(Uuid::namespaceUrl, name);
}

void UnrecognisedWindowWatcher::check(const WindowInfo& window) {
  if (_disposed) return;
  std::string key = askedKeyOf(window);
  if (_askedKeys.contains(key)) return;
  _askedKeys.insert(key);
  spawn(_check(shared_from_this(), window, std::move(key)), kTag);
}

Task<void> UnrecognisedWindowWatcher::_check(std::shared_ptr<UnrecognisedWindowWatcher> self, WindowInfo window,
                                             std::string key) {
  auto lookInto = [](std::shared_ptr<UnrecognisedWindowWatcher> watcher, WindowInfo unknown) -> Task<void> {
    auto domain = extractUrlDomain(unknown.appName, unknown.windowTitle, unknown.url);
    std::optional<TrackingRule> rule = co_await _findRuleRemote(watcher, unknown.appName, domain);
    if (rule) {
      AppLogger::debug(kTag, "Found matching rule remotely for " + unknown.appName + ". Reinitializing engine...");
      co_await watcher->_host.adoptRules(false);
    } else {
      co_await _queueCategorizationRequest(watcher, std::move(unknown));
    }
  };
  std::exception_ptr failure = co_await captureFailure(lookInto(self, std::move(window)));
  if (!failure) co_return;
  logFailure(kTag, "Error handling remote check", failure);
  self->_askedKeys.erase(key);  // a later sample looks again
}

Task<std::optional<TrackingRule>> UnrecognisedWindowWatcher::_findRuleRemote(std::shared_ptr<UnrecognisedWindowWatcher> self,
                                                                              std::string appName,
                                                                              std::optional<std::string> domain) {
  if (self->_disposed) co_return std::nullopt;
  // The default read policy answers from the local copy and refreshes it from the backend meanwhile, so a
  // rule added on the backend is found by a later lookup. Rules of any owner count.
  auto find = [](std::shared_ptr<AppRepository> repository, std::string app,
                 std::optional<std::string> host) -> Task<std::optional<TrackingRule>> {
    if (host) {
      const std::string wanted = lowerCase(*host);
      RecordQuery query = RecordQuery::whereEquals("urlDomain", *host);
      std::vector<TrackingRule> rules = co_await repository->get<TrackingRule>(std::move(query));
      for (auto& rule : rules)
        if (isPresent(rule.urlDomain) && lowerCase(*rule.urlDomain) == wanted) co_return std::move(rule);
      co_return std::nullopt;
    }
    const std::string wanted = lowerCase(app);
    RecordQuery query = RecordQuery::whereEquals("appName", app);
    std::vector<TrackingRule> rules = co_await repository->get<TrackingRule>(std::move(query));
    for (auto& rule : rules) {
      if (isPresent(rule.appName) && lowerCase(*rule.appName) == wanted && !isPresent(rule.urlDomain) &&
          !isPresent(rule.windowTitleRegex))
        co_return std::move(rule);
    }
    co_return std::nullopt;
  };
  Captured<std::optional<TrackingRule>> found = co_await captureFailure(find(self->_repository, std::move(appName), std::move(domain)));
  if (!found.failure) co_return std::move(*found.value);
  if (self->_disposed || failureIs<DatabaseClosedError>(found.failure))
    AppLogger::debug(kTag, "Error finding rule remotely (expected on logout/dispose): " + errorText(found.failure));
  else
    AppLogger::warning(kTag, "Error finding rule remotely", errorText(found.failure));
  co_return std::nullopt;
}

Task<void> UnrecognisedWindowWatcher::_queueCategorizationRequest(std::shared_ptr<UnrecognisedWindowWatcher> self,
                                                                  WindowInfo window) {
  if (self->_disposed) co_return;
  const std::optional<std::string> domain = extractUrlDomain(window.appName, window.windowTitle, window.url);
  std::optional<std::string> title;
  if (domain && includeWindowTitleInCategorizationRequest()) title = window.windowTitle;

  CategorizationRequest request{.id = categorizationRequestId(window.appName, domain, title),
                                .appName = window.appName,
                                .urlDomain = domain,
                                .windowTitle = title,
                                .createdAt = DateTime::now()};
  Captured<CategorizationRequest> queued = co_await captureFailure(self->_repository->upsert(std::move(request)));
  if (queued.failure)
    logFailure(kTag, "Failed to queue categorization request (already queued?)", queued.failure);
  else
    AppLogger::debug(kTag, "Categorization request queued for: " + window.appName + (domain ? " (" + *domain + ")" : ""));
  self->_pollForNewRule(window.appName, domain);
}

void UnrecognisedWindowWatcher::_pollForNewRule(std::string appName, std::optional<std::string> domain) {
  if (_disposed) return;
  auto poll = std::make_shared<RulePoll>();
  poll->appName = std::move(appName);
  poll->domain = std::move(domain);
  std::weak_ptr<UnrecognisedWindowWatcher> weakSelf = weak_from_this();
  std::weak_ptr<RulePoll> weakPoll = poll;
  poll->timer = PeriodicTimer(kRulePollInterval, [weakSelf, weakPoll] {
    auto self = weakSelf.lock();
    auto poll = weakPoll.lock();
    if (self && poll) spawn(_rulePollTick(std::move(self), std::move(poll)), kTag);
  });
  _rulePolls.push_back(std::move(poll));
}

void UnrecognisedWindowWatcher::_dropRulePoll(const std::shared_ptr<RulePoll>& poll) {
  poll->timer.stop();
  _rulePolls.remove(poll);
}

Task<void> UnrecognisedWindowWatcher::_rulePollTick(std::shared_ptr<UnrecognisedWindowWatcher> self,
                                                    std::shared_ptr<RulePoll> poll) {
  poll->attempts += 1;
  if (poll->attempts > kMaxRuleLookups || self->_disposed || !self->_host.isTracking()) {
    self->_dropRulePoll(poll);
    co_return;
  }
  AppLogger::debug(kTag, "Polling for new rule remote match (attempt " + std::to_string(poll->attempts) + ")...");
  auto lookAgain = [](std::shared_ptr<UnrecognisedWindowWatcher> watcher, std::shared_ptr<RulePoll> watch) -> Task<void> {
    std::optional<TrackingRule> rule = co_await _findRuleRemote(watcher, watch->appName, watch->domain);
    if (!rule) co_return;
    AppLogger::debug(kTag, "New rule found via polling! Reinitializing engine...");
    watcher->_dropRulePoll(watch);
    co_await watcher->_host.adoptRules(true);
  };
  std::exception_ptr failure = co_await captureFailure(lookAgain(self, poll));
  if (logFailure(kTag, "Error polling for remote rule", failure)) self->_dropRulePoll(poll);
}

}  // namespace tovra
