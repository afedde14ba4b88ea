// The path of a request URL: what follows scheme and authority, before any query or fragment.
#pragma once

#include <string>
#include <string_view>

namespace tovra {

// "http://host:1/rest/v1/x?a=1" gives "/rest/v1/x"; a URL without a path gives "".
std::string urlPathOf(std::string_view url);

// The backend's REST table a request URL names: "tasks" for ".../rest/v1/tasks?id=eq.1"; "" for any
// other path (a server function under "/rest/v1/rpc/" included).
std::string restTableOf(std::string_view url);

}  // namespace tovra
