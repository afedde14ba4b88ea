// A client socket on 127.0.0.1 that a test writes to and reads from directly, to send what our HTTP
// client never would.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace tovra::testing {

class RawClient {
 public:
  // Connects at once; every read gives up after `receiveTimeout` without data.
  explicit RawClient(int port, std::chrono::seconds receiveTimeout = std::chrono::seconds(10));
  // From `from`:`fromPort` (a port of 0 lets the system pick), to tell clients apart by address.
  RawClient(int port, const char* from, int fromPort = 0,
            std::chrono::seconds receiveTimeout = std::chrono::seconds(10));
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  // Whether all of `raw` went out.
  bool send(const std::string& raw);
  void close();

  // The next bytes the server sends; "" once it closed, or the read failed or timed out.
  std::string receiveSome();

  struct Received {
    std::string bytes;
    bool closed = false;  // false: the timeout passed or the read failed first
  };
  // Everything the server sends until it closes (a reset counts as closing), read on this thread.
  Received receiveAll();

  // receiveAll on a worker while the main loop serves; nullopt when the server kept the connection open.
  std::optional<std::string> readToClose();

  // The port this end was given; 0 when unknown.
  int localPort() const;

  bool connected = false;

 private:
  int _fd;
};

}  // namespace tovra::testing
