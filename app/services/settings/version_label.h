// The about page's version line, from the app's version as it is being read: empty while reading,
// "Version unavailable" when reading failed or gave no version, with the build number when there is one.
#pragma once

#include <string>

#include "app/platform/desktop/package_info.h"
#include "app/platform/state/async_value.h"

namespace tovra {

std::string versionLabel(const AsyncValue<PackageInfo>& info);

}  // namespace tovra
