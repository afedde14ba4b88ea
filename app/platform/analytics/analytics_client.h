// AnalyticsClient: where the analytics service's events go. PostHogAnalyticsClient sends them to the
// analytics service; tests record them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/core/async/task.h"

namespace tovra {

// A property value: a text or a whole number (booleans travel as "true" / "false").
using AnalyticsValue = std::variant<std::string, std::int64_t>;
// In the order they were built: that order is kept on the wire.
using AnalyticsProperties = std::vector<std::pair<std::string, AnalyticsValue>>;

class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;

  virtual void sendEvent(std::string name, AnalyticsProperties properties) = 0;
  // One person property; nothing for an absent value.
  virtual Task<void> setUserProperty(std::string key, std::optional<std::string> value) = 0;
  // Opts in (true) or out (false) of collection.
  virtual Task<void> setCollectionEnabled(bool enabled) = 0;
};

}  // namespace tovra
