// How the HTTP client follows a redirect: one hop at a time, so that credentials never leave the origin
// they were sent to.
//
// libsoup, left to itself, follows a redirect with every request header, Authorization included, to
// whatever host the Location names. Storage services answer downloads with a redirect to a content host
// that needs no credentials (the link itself is the grant); that host must not receive the bearer token.
// So each hop is a request of its own, and headers that carry credentials go only to the origin (scheme,
// host and port) of the first request.
#pragma once

#include <optional>
#include <string_view>

#include "app/core/http/http_client.h"

namespace tovra {

// The request `response` redirects `sent` to, or none when it is no redirect, has no Location or names a
// URL that is not http(s). 303 (and 301/302 after a POST) continue as a GET without a body; 307/308 repeat
// the method and body. `firstUrl` is the URL the chain started at.
std::optional<HttpRequest> redirectedRequest(const HttpRequest& sent, const HttpResponse& response,
                                             std::string_view firstUrl);

// True when both URLs have the same scheme, host and port (the scheme's default port when none is given).
bool sameOrigin(std::string_view a, std::string_view b);

}  // namespace tovra
