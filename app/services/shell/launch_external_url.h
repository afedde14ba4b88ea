// launchExternalUrl: opens a link of the app's pages (terms, privacy, the product site, mail) in the
// user's browser or mail program.
#pragma once

#include <string>

#include "app/core/async/task.h"
#include "app/platform/desktop/open_url.h"

namespace tovra {

// Opens `url` with `launcher` (default: the desktop) when it is an http or https address with a host, or
// a mailto address. A text that is not such an address is ignored; one with another scheme (file,
// javascript, a custom handler...) is refused with a warning, since a link's text must never start a
// program or open a local file. A failure to open is logged as the warning "Could not launch URL" (tag
// "RemoteConfigUiHelpers"); nothing is thrown.
Task<void> launchExternalUrl(std::string url, UrlLauncher launcher);
Task<void> launchExternalUrl(std::string url);

}  // namespace tovra
