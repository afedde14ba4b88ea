// Redirects followed one hop at a time, so that credentials never leave the origin they were sent to.
//
// The HTTP client, left to itself, follows a redirect with every request header, Authorization
// included, to whatever host the Location names. Storage services answer downloads with a redirect to
// a content host that needs no credentials (the link itself is the grant); that host must not receive
// the bearer token. Here each hop is a request of its own, and headers that carry credentials go only
// to the origin (scheme, host and port) of the first request.
#pragma once

#include <memory>
#include <string_view>

#include "app/core/async/task.h"
#include "app/core/http/http_client.h"

namespace tovra {

// Sends `request`, following up to `maxRedirects` redirects. 303 (and 301/302 after a POST) continue as a
// GET without a body; 307/308 repeat the method and body. A redirect beyond the limit, without a
// Location or to a URL that is not http(s) comes back as the 3xx response it is.
Task<HttpResponse> sendFollowingRedirects(std::shared_ptr<HttpClient> http, HttpRequest request, int maxRedirects = 5);

// True when both URLs have the same scheme, host and port (the scheme's default port when none is given).
bool sameOrigin(std::string_view a, std::string_view b);

}  // namespace tovra
