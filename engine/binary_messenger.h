// Named channels inside the process. Everything runs on the UI thread.
//
// Delivery is synchronous: send() calls the channel's handler at once, and the reply callback runs as
// soon as the handler replies — which may be before send() returns. Callers that wait for the reply must
// cope with it arriving early.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovra {

// The answer to a send: the reply bytes, or nullopt when no handler listens on the channel (a failure
// of its own kind, distinct from any reply, including the empty "not implemented" one).
using BinaryReply = std::function<void(std::optional<std::vector<uint8_t>> reply)>;

// The handler's way to answer one message. Copies share one reply: the first call counts, later ones are
// ignored. When the last copy goes away unanswered, the caller gets the empty reply (not implemented),
// so a forgetful handler never leaves a caller waiting forever.
class BinaryResponder {
 public:
  explicit BinaryResponder(BinaryReply reply);
  void reply(std::vector<uint8_t> bytes) const;
  bool replied() const;

 private:
  struct State;
  std::shared_ptr<State> _state;
};

using BinaryMessageHandler = std::function<void(const std::vector<uint8_t>& message, BinaryResponder responder)>;

class BinaryMessenger {
 public:
  void send(const std::string& channel, std::vector<uint8_t> message, BinaryReply reply = nullptr);

  // An empty handler removes the channel's handler. Returns a token that identifies this installation.
  uint64_t set_message_handler(const std::string& channel, BinaryMessageHandler handler);
  // Removes the handler only if it is still the one installed under `token`.
  void remove_message_handler(const std::string& channel, uint64_t token);
  bool has_handler(const std::string& channel) const { return _handlers.count(channel) != 0; }

 private:
  struct Installed {
    uint64_t token;
    std::shared_ptr<BinaryMessageHandler> handler;
  };
  std::map<std::string, Installed> _handlers;
  uint64_t _nextToken = 1;
};

}  // namespace tovra
