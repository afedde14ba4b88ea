// Sign-in links for this instance: those among its own arguments, then those that other starts of the
// program pass on (see runner/plugins/deep_links_plugin.h). Started once the app has started, since the
// backend client signs in; kept for the process.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/binary_messenger.h"

namespace tovra {

// Does nothing when the start failed before the backend client existed.
void startDeepLinks(std::shared_ptr<BinaryMessenger> messenger, std::vector<std::string> arguments);

}  // namespace tovra
