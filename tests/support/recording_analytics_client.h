// RecordingAnalyticsClient: an analytics client that keeps every call as text, in order:
//   "screen_view_cust screen_name=A previous_screen=none time_on_previous_screen_sec=0 ..."
//   "$set app_language=de"   (a person property)
//   "collection on" / "collection off"
#pragma once

#include <string>
#include <vector>

#include "app/platform/analytics/analytics_client.h"

namespace tovra::testing {

class RecordingAnalyticsClient final : public AnalyticsClient {
 public:
  void sendEvent(std::string name, AnalyticsProperties properties) override {
    std::string line = name;
    for (const auto& [key, value] : properties) {
      line += " " + key + "=";
      if (const auto* text = std::get_if<std::string>(&value))
        line += *text;
      else
        line += "#" + std::to_string(std::get<std::int64_t>(value));  // numbers are marked
    }
    calls.push_back(line);
  }
  Task<void> setUserProperty(std::string key, std::optional<std::string> value) override {
    if (value) calls.push_back("$set " + key + "=" + *value);
    co_return;
  }
  Task<void> setCollectionEnabled(bool enabled) override {
    calls.push_back(enabled ? "collection on" : "collection off");
    co_return;
  }

  // The calls that are events named `name`.
  std::vector<std::string> events(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& call : calls)
      if (call == name || call.starts_with(name + " ")) out.push_back(call);
    return out;
  }

  std::vector<std::string> calls;
};

}  // namespace tovra::testing
