// Whether an address may be opened in the user's browser when it came from elsewhere (a service's
// reply, a configured host): only https pages with a host are.
#pragma once

#include <string_view>

namespace tovra {

bool isHttpsUrl(std::string_view url);

}  // namespace tovra
