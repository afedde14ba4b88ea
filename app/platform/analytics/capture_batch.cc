#include "app/platform/analytics/capture_batch.h"

#include <nlohmann/json.hpp>

#include "app/build_settings.h"
#include "app/core/time/date_time.h"

namespace tovra {

std::string captureBatchUrl(const std::string& host) {
  std::string base = host;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/batch/";
}

std::string captureBatchBody(const std::string& apiKey, const std::string& distinctId,
                             const std::vector<CapturedEvent>& events) {
  using Json = nlohmann::ordered_json;
  Json batch = Json::array();
  for (const CapturedEvent& event : events) {
    Json properties = Json::object();
    for (const auto& [key, value] : event.properties) {
      if (const auto* text = std::get_if<std::string>(&value))
        properties[key] = *text;
      else
        properties[key] = std::get<std::int64_t>(value);
    }
    if (!event.personProperties.empty()) {
      Json set = Json::object();
      for (const auto& [key, value] : event.personProperties) set[key] = value;
      properties["$set"] = std::move(set);
    }
    properties["$lib"] = kCaptureLibraryName;
    properties["$lib_version"] = build_settings::kVersion;
    // Person profiles for every install, not only identified users.
    properties["$process_person_profile"] = true;
    Json item;
    item["uuid"] = event.uuid;
    item["event"] = event.name;
    item["distinct_id"] = distinctId;
    item["timestamp"] = DateTime::fromMicrosecondsSinceEpoch(event.timestampMicros, true).toIso8601String();
    item["properties"] = std::move(properties);
    batch.push_back(std::move(item));
  }
  Json body;
  body["api_key"] = apiKey;
  body["batch"] = std::move(batch);
  // A stray invalid byte must not make the whole batch unsendable.
  return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tovra
