#include "tests/support/raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/task.h"
#include "app/core/async/worker.h"

namespace tovra::testing {

RawClient::RawClient(int port, std::chrono::seconds receiveTimeout) : RawClient(port, nullptr, 0, receiveTimeout) {}

RawClient::RawClient(int port, const char* from, int fromPort, std::chrono::seconds receiveTimeout)
    : _fd(::socket(AF_INET, SOCK_STREAM, 0)) {
  timeval tv{static_cast<time_t>(receiveTimeout.count()), 0};
  ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  if (from) {
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_port = htons(static_cast<std::uint16_t>(fromPort));
    ::inet_pton(AF_INET, from, &source.sin_addr);
    if (::bind(_fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) return;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

RawClient::~RawClient() { close(); }

int RawClient::localPort() const {
  sockaddr_in local{};
  socklen_t size = sizeof local;
  return ::getsockname(_fd, reinterpret_cast<sockaddr*>(&local), &size) == 0 ? ntohs(local.sin_port) : 0;
}

bool RawClient::send(const std::string& raw) {
  for (std::size_t sent = 0; sent < raw.size();) {
    const ssize_t n = ::send(_fd, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

void RawClient::close() {
  if (_fd >= 0) ::close(_fd);
  _fd = -1;
}

std::string RawClient::receiveSome() {
  char buffer[4096];
  const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

RawClient::Received RawClient::receiveAll() {
  Received received;
  char buffer[4096];
  while (true) {
    const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && errno == ECONNRESET)) {
      received.closed = true;
      return received;
    }
    if (n < 0) return received;
    received.bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

std::optional<std::string> RawClient::readToClose() {
  auto job = [this]() -> std::optional<std::string> {
    Received received = receiveAll();
    return received.closed ? std::optional<std::string>(std::move(received.bytes)) : std::nullopt;
  };
  auto run = [](decltype(job) j) -> Task<std::optional<std::string>> { co_return co_await onWorker(std::move(j)); };
  return runUntilComplete(run(std::move(job)));
}

}  // namespace tovra::testing
