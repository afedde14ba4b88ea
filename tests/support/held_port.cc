#include "tests/support/held_port.h"

#include <stdexcept>

namespace tovra::testing {

std::unique_ptr<LoopbackServer> holdPort(int port) {
  LoopbackServer::Options options;
  options.port = port;
  return std::make_unique<LoopbackServer>(options);
}

bool portIsFree(int port) {
  try {
    holdPort(port);
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

}  // namespace tovra::testing
