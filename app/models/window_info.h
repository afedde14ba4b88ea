// WindowInfo: one answer of the active-window probe.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "engine/encodable_value.h"

namespace tovra::models {

struct WindowInfo {
  std::string appName;
  std::string windowTitle;
  std::optional<std::string> url;

  // From the window channel's reply: "appName", "title" and "url"; a missing or null "appName" or
  // "title" becomes "Unknown", a missing "url" stays absent, other keys are ignored. Throws
  // std::invalid_argument when one of the three holds something other than text.
  static WindowInfo fromMap(const EncodableMap& map);

  // "WindowInfo(appName: …, windowTitle: …, url: …)", with "null" for an absent url.
  std::string toString() const;

  friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

}  // namespace tovra::models

template <>
struct std::hash<tovra::models::WindowInfo> {
  std::size_t operator()(const tovra::models::WindowInfo& info) const noexcept {
    std::size_t h = std::hash<std::string>()(info.appName);
    h = h * 31 + std::hash<std::string>()(info.windowTitle);
    h = h * 31 + std::hash<std::optional<std::string>>()(info.url);
    return h;
  }
};
