#include "app/models/window_info.h"

#include <stdexcept>

namespace tovra::models {
namespace {

std::optional<std::string> textAt(const EncodableMap& map, const char* key) {
  const EncodableValue* value = map.find(key);
  if (!value || value->is_null()) return std::nullopt;
  if (auto* text = value->get_if<std::string>()) return *text;
  throw std::invalid_argument(std::string("window info: \"") + key + "\" is not text");
}

}  // namespace

WindowInfo WindowInfo::fromMap(const EncodableMap& map) {
  return WindowInfo{.appName = textAt(map, "appName").value_or("Unknown"),
                    .windowTitle = textAt(map, "title").value_or("Unknown"),
                    .url = textAt(map, "url")};
}

std::string WindowInfo::toString() const {
  return "WindowInfo(appName: " + appName + ", windowTitle: " + windowTitle + ", url: " + url.value_or("null") + ")";
}

}  // namespace tovra::models
