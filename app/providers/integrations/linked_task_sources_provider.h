// The ids of the connected task sources (a multi-account one while it has an account), in catalogue
// order, which is the side panel's. The calendars are never sources.
#pragma once

#include <string>
#include <vector>

#include "app/platform/state/provider.h"

namespace tovra {

extern const Provider<std::vector<std::string>> linkedTaskSourcesProvider;

}  // namespace tovra
