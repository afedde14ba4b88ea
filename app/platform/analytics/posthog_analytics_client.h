// PostHogAnalyticsClient: our own small client of the analytics service's public capture API, over the
// project's HTTP client, on the UI thread's loop.
//
// Calls made before initialize() are kept in order and go out once it succeeds. An empty project key
// disables the client for the process: what was kept is dropped and every later call with it. Once set
// up, events wait in memory only (never on disk) and leave in batches: at most one request in flight, a
// few events wait `flushDelay` for company, a full batch leaves at once, a failed send is retried after a
// growing pause with nothing lost, and beyond `maxQueuedEvents` the oldest give way. Opting out drops
// every later call; what was captured before still leaves.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/scheduler.h"
#include "app/core/async/task.h"
#include "app/platform/analytics/analytics_client.h"

namespace tovra {

class PostHogAnalyticsClient final : public AnalyticsClient {
 public:
  static constexpr const char* kTag = "PostHog";

  struct Options {
    std::size_t maxQueuedEvents = 1000;
    std::size_t batchSize = 50;
    Duration flushDelay = std::chrono::seconds(10);
    Duration firstRetryDelay = std::chrono::seconds(5);
    Duration maxRetryDelay = std::chrono::minutes(5);
    Duration requestTimeout = std::chrono::seconds(15);
  };

  PostHogAnalyticsClient();
  explicit PostHogAnalyticsClient(Options options);
  // A request still in flight finishes on its own; nothing is scheduled after it.
  ~PostHogAnalyticsClient() override;
  PostHogAnalyticsClient(const PostHogAnalyticsClient&) = delete;
  PostHogAnalyticsClient& operator=(const PostHogAnalyticsClient&) = delete;

  // Nothing when already set up or disabled. `host` is the ingestion endpoint ("https://…");
  // `distinctId` the install's anonymous id; `consent` false starts opted out.
  Task<void> initialize(std::string apiKey, std::string host, bool consent, std::string distinctId);

  void sendEvent(std::string name, AnalyticsProperties properties) override;
  Task<void> setUserProperty(std::string key, std::optional<std::string> value) override;
  // Only once set up; before that the consent arrives through initialize().
  Task<void> setCollectionEnabled(bool enabled) override;

  // Sends what is waiting, batch after batch, without waiting out a pause, until nothing is left or a
  // send fails. For the quit, under a time limit of the caller's.
  Task<void> flush();

  bool isSetUp() const;
  bool isDisabled() const;
  std::size_t queuedCount() const;

 // The state shared with the sends in flight, which may outlive the client.
  struct Core;

 private:
  std::shared_ptr<Core> _core;
};

}  // namespace tovra
