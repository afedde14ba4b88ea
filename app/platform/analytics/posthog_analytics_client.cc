#include "app/platform/analytics/posthog_analytics_client.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "app/core/async/capture_failure.h"
#include "app/core/async/single_flight.h"
#include "app/core/async/spawn.h"
#include "app/core/http/http_client.h"
#include "app/core/ids/uuid.h"
#include "app/core/log/app_logger.h"
#include "app/platform/analytics/capture_batch.h"

namespace tovra {

struct PostHogAnalyticsClient::Core {
  Options options;
  bool setUp = false;
  bool disabled = false;
  bool optedOut = false;
  bool closed = false;
  std::string apiKey;
  std::string url;
  std::string distinctId;
  std::deque<CapturedEvent> queue;  // oldest first
  std::unique_ptr<HttpClient> http;
  SingleFlight<bool> sending;  // true: the batch is settled (delivered or refused for good)
  std::optional<Scheduler::TimerId> flushTimer;
  bool flushNow = false;  // the flush timer is the immediate one for a full batch
  std::optional<Scheduler::TimerId> retryTimer;
  Duration retryDelay{0};  // the pause after the last failure; zero when the last send went through
};

namespace {

using Core = PostHogAnalyticsClient::Core;

void trim(Core& core) {
  while (core.queue.size() > core.options.maxQueuedEvents) core.queue.pop_front();
}

void enqueue(Core& core, std::string name, AnalyticsProperties properties,
             std::vector<std::pair<std::string, std::string>> personProperties) {
  CapturedEvent event;
  event.uuid = Uuid::v4();
  event.name = std::move(name);
  event.properties = std::move(properties);
  event.personProperties = std::move(personProperties);
  event.timestampMicros = Scheduler::current().nowMicros();
  core.queue.push_back(std::move(event));
  trim(core);
}

void cancelTimer(std::optional<Scheduler::TimerId>& timer) {
  if (timer) Scheduler::current().cancel(*timer);
  timer.reset();
}

// A status worth trying again: the server failed, or asked us to slow down.
bool isTransient(int status) { return status >= 500 || status == 408 || status == 429; }

Task<bool> sendBatch(std::shared_ptr<Core> core);
Task<void> sendNow(std::shared_ptr<Core> core);

Task<bool> startSend(std::shared_ptr<Core> core) {
  Core* raw = core.get();
  return raw->sending.run([core] { return sendBatch(core); });
}

void schedule(const std::shared_ptr<Core>& core) {
  if (!core->setUp || core->disabled || core->closed || core->queue.empty()) return;
  if (core->sending.inFlight() || core->retryTimer) return;  // the send's end or the retry picks it up
  // A full batch leaves on the loop's next turn, not inside the caller: a call only ever queues.
  const bool full = core->queue.size() >= core->options.batchSize;
  if (core->flushTimer && !(full && !core->flushNow)) return;
  cancelTimer(core->flushTimer);
  core->flushNow = full;
  std::weak_ptr<Core> weak = core;
  const Duration wait = full ? Duration(0) : core->options.flushDelay;
  core->flushTimer = Scheduler::current().schedule(wait, [weak] {
    auto locked = weak.lock();
    if (!locked || locked->closed) return;
    locked->flushTimer.reset();
    locked->flushNow = false;
    spawn(sendNow(locked), PostHogAnalyticsClient::kTag);
  });
}

void scheduleRetry(const std::shared_ptr<Core>& core) {
  const PostHogAnalyticsClient::Options& options = core->options;
  core->retryDelay = core->retryDelay.count() == 0 ? options.firstRetryDelay
                                                   : std::min(core->retryDelay * 2, options.maxRetryDelay);
  cancelTimer(core->flushTimer);
  cancelTimer(core->retryTimer);
  std::weak_ptr<Core> weak = core;
  core->retryTimer = Scheduler::current().schedule(core->retryDelay, [weak] {
    auto locked = weak.lock();
    if (!locked || locked->closed) return;
    locked->retryTimer.reset();
    spawn(sendNow(locked), PostHogAnalyticsClient::kTag);
  });
}

// One batch from the front of the queue. A batch that may succeed later goes back to the front.
Task<bool> sendBatch(std::shared_ptr<Core> core) {
  if (core->queue.empty() || !core->http) co_return true;
  const std::size_t count = std::min(core->options.batchSize, core->queue.size());
  std::vector<CapturedEvent> batch(std::make_move_iterator(core->queue.begin()),
                                   std::make_move_iterator(core->queue.begin() + static_cast<std::ptrdiff_t>(count)));
  core->queue.erase(core->queue.begin(), core->queue.begin() + static_cast<std::ptrdiff_t>(count));

  HttpRequest request;
  request.method = "POST";
  request.url = core->url;
  request.headers = {{"Content-Type", "application/json"}};
  request.body = captureBatchBody(core->apiKey, core->distinctId, batch);
  request.timeout = core->options.requestTimeout;
  Captured<HttpResponse> outcome = co_await captureFailure(core->http->send(std::move(request)));

  bool settled = true;
  if (outcome.failure) {
    settled = false;
    try {
      std::rethrow_exception(outcome.failure);
    } catch (const std::exception& e) {
      AppLogger::debug(PostHogAnalyticsClient::kTag, std::string("Batch not sent, will retry: ") + e.what());
    }
  } else if (isTransient(outcome.value->status)) {
    settled = false;
    AppLogger::debug(PostHogAnalyticsClient::kTag,
                     "Batch not taken, will retry: HTTP " + std::to_string(outcome.value->status));
  } else if (!outcome.value->isSuccess()) {
    // Sending the same body again would be refused again.
    AppLogger::warning(PostHogAnalyticsClient::kTag, "Batch refused", "HTTP " + std::to_string(outcome.value->status));
  }
  if (settled) {
    core->retryDelay = Duration(0);
    co_return true;
  }
  core->queue.insert(core->queue.begin(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
  trim(*core);
  if (!core->closed) scheduleRetry(core);
  co_return false;
}

Task<void> sendNow(std::shared_ptr<Core> core) {
  const bool settled = co_await startSend(core);
  if (settled) schedule(core);
}

}  // namespace

PostHogAnalyticsClient::PostHogAnalyticsClient() : PostHogAnalyticsClient(Options{}) {}

PostHogAnalyticsClient::PostHogAnalyticsClient(Options options) : _core(std::make_shared<Core>()) {
  _core->options = options;
}

PostHogAnalyticsClient::~PostHogAnalyticsClient() {
  _core->closed = true;
  cancelTimer(_core->flushTimer);
  cancelTimer(_core->retryTimer);
}

Task<void> PostHogAnalyticsClient::initialize(std::string apiKey, std::string host, bool consent,
                                              std::string distinctId) {
  Core& core = *_core;
  if (core.setUp || core.disabled) co_return;
  if (apiKey.empty()) {
    core.disabled = true;
    core.queue.clear();
    co_return;
  }
  if (!host.starts_with("https://") && !host.starts_with("http://")) {
    AppLogger::warning(kTag, "setup failed", "the host is not an http(s) address");
    co_return;
  }
  HttpClient::Options httpOptions;
  httpOptions.timeout = core.options.requestTimeout;
  core.http = std::make_unique<HttpClient>(httpOptions);
  core.apiKey = std::move(apiKey);
  core.url = captureBatchUrl(host);
  core.distinctId = distinctId.empty() ? Uuid::v4() : std::move(distinctId);
  core.optedOut = !consent;
  // Kept calls replay into an opted-out client, which drops them.
  if (core.optedOut) core.queue.clear();
  core.setUp = true;
  schedule(_core);
}

void PostHogAnalyticsClient::sendEvent(std::string name, AnalyticsProperties properties) {
  Core& core = *_core;
  if (core.disabled || (core.setUp && core.optedOut)) return;
  enqueue(core, std::move(name), std::move(properties), {});
  schedule(_core);
}

Task<void> PostHogAnalyticsClient::setUserProperty(std::string key, std::optional<std::string> value) {
  Core& core = *_core;
  if (core.disabled || !value || (core.setUp && core.optedOut)) co_return;
  enqueue(core, "$set", {}, {{std::move(key), std::move(*value)}});
  schedule(_core);
}

Task<void> PostHogAnalyticsClient::setCollectionEnabled(bool enabled) {
  if (!_core->setUp) co_return;
  _core->optedOut = !enabled;
  if (enabled) schedule(_core);
}

Task<void> PostHogAnalyticsClient::flush() {
  std::shared_ptr<Core> core = _core;
  if (!core->setUp || core->disabled) co_return;
  cancelTimer(core->flushTimer);
  cancelTimer(core->retryTimer);
  while (!core->queue.empty() || core->sending.inFlight()) {
    const bool settled = co_await startSend(core);
    if (!settled) co_return;  // the retry timer takes it from here
  }
}

bool PostHogAnalyticsClient::isSetUp() const { return _core->setUp; }
bool PostHogAnalyticsClient::isDisabled() const { return _core->disabled; }
std::size_t PostHogAnalyticsClient::queuedCount() const { return _core->queue.size(); }

}  // namespace tovra
