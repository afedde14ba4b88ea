// The analytics service's public capture API: events posted in batches to "<host>/batch/" as one JSON
// body with the project key and, per event, the install's anonymous id and the time it happened.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/platform/analytics/analytics_client.h"

namespace tovra {

struct CapturedEvent {
  std::string uuid;  // lets the service drop an event that a retry delivered twice
  std::string name;
  AnalyticsProperties properties;
  // Person properties to set ("$set"), for the "$set" event.
  std::vector<std::pair<std::string, std::string>> personProperties;
  std::int64_t timestampMicros = 0;
};

inline constexpr const char* kCaptureLibraryName = "tovra";

// "<host>/batch/", the host without its trailing slashes.
std::string captureBatchUrl(const std::string& host);
std::string captureBatchBody(const std::string& apiKey, const std::string& distinctId,
                             const std::vector<CapturedEvent>& events);

}  // namespace tovra
