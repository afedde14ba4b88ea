// The web domain of a browser window, from its address or, failing that, from its title.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovra {

// Whether the application is a web browser: its lower-cased name contains "chrome", "safari",
// "firefox", "edge" or "browser".
bool isWebBrowser(std::string_view appName);

// The lower-cased host of a browser window, without scheme, "www." or port: taken from `url` when it
// holds one, else from the first host name in the title, else from a well-known service named in the
// title. None for other applications and when nothing is found.
std::optional<std::string> extractUrlDomain(std::string_view appName, std::string_view title,
                                            std::optional<std::string_view> url = std::nullopt);

}  // namespace tovra
