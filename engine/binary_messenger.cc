#include "engine/binary_messenger.h"

#include <utility>

namespace tovra {

struct BinaryResponder::State {
  BinaryReply reply;
  bool done = false;
  ~State() {
    if (!done && reply) reply(std::vector<uint8_t>());
  }
};

BinaryResponder::BinaryResponder(BinaryReply reply) : _state(std::make_shared<State>()) {
  _state->reply = std::move(reply);
}

void BinaryResponder::reply(std::vector<uint8_t> bytes) const {
  if (_state->done) return;
  _state->done = true;
  if (_state->reply) {
    BinaryReply reply = std::move(_state->reply);
    _state->reply = nullptr;
    reply(std::move(bytes));
  }
}

bool BinaryResponder::replied() const { return _state->done; }

void BinaryMessenger::send(const std::string& channel, std::vector<uint8_t> message, BinaryReply reply) {
  auto it = _handlers.find(channel);
  if (it == _handlers.end()) {
    if (reply) reply(std::nullopt);
    return;
  }
  // Hold the handler: it may remove or replace itself while it runs.
  std::shared_ptr<BinaryMessageHandler> handler = it->second.handler;
  (*handler)(message, BinaryResponder(std::move(reply)));
}

uint64_t BinaryMessenger::set_message_handler(const std::string& channel, BinaryMessageHandler handler) {
  if (!handler) {
    _handlers.erase(channel);
    return 0;
  }
  uint64_t token = _nextToken++;
  _handlers[channel] = Installed{token, std::make_shared<BinaryMessageHandler>(std::move(handler))};
  return token;
}

void BinaryMessenger::remove_message_handler(const std::string& channel, uint64_t token) {
  auto it = _handlers.find(channel);
  if (it != _handlers.end() && it->second.token == token) _handlers.erase(it);
}

}  // namespace tovra
