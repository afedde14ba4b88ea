// Which requests the local agent server answers at all. It listens on 127.0.0.1 only, but a web page in
// the user's browser can still make requests to it: through a host name rebound to 127.0.0.1 (its Host
// header then names that site) or as a cross-origin request (its Origin header names the page's site).
// Agents send neither, so only loopback Hosts on the server's port and loopback Origins are let in.
#pragma once

#include <optional>
#include <string_view>

namespace tovra {

// "127.0.0.1:<port>", "localhost:<port>" or "[::1]:<port>" (host letter case ignored).
bool isLoopbackHost(std::string_view host, int port);
// "http(s)://" and a loopback host (localhost, 127.x.y.z, [::1]) with any port or none. "null" and
// anything unparsable are not.
bool isLoopbackOrigin(std::string_view origin);
// The Host must be a loopback host on `port`; an Origin, when sent, a loopback origin.
bool isAllowedMcpRequest(const std::optional<std::string_view>& host, const std::optional<std::string_view>& origin,
                         int port);
// "application/json", letter case ignored, with or without parameters ("; charset=utf-8"). A page can
// send a text/plain POST without asking first; a JSON one it must ask about, and this server never agrees.
bool isJsonContentType(std::string_view contentType);

}  // namespace tovra
