// Loopback ports in tests of sign-in listeners: hold one, or ask whether a listener let its port go.
#pragma once

#include <memory>

#include "app/core/http/loopback_server.h"

namespace tovra::testing {

// A listener on `port` (0: any free port); throws std::runtime_error when the port is taken.
std::unique_ptr<LoopbackServer> holdPort(int port = 0);

bool portIsFree(int port);

}  // namespace tovra::testing
