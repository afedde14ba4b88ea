#include "app/services/integrations/sign_in_listener.h"

namespace tovra {
namespace {

// A browser's GET carries no body; anything larger is not a sign-in redirect.
constexpr std::size_t kMaxRequestBytes = 8 * 1024;

LoopbackServer::Options listenerOptions(int port) {
  LoopbackServer::Options options;
  options.port = port;
  options.maxRequestBytes = kMaxRequestBytes;
  return options;
}

}  // namespace

SignInListener::SignInListener(int port) : _server(listenerOptions(port)), _scheduler(&Scheduler::current()) {
  _server.handle("/", [](const LoopbackRequest&) { return LoopbackResponse::text(404, "Not found"); });
}

SignInListener::~SignInListener() { close(); }

void SignInListener::finish(std::optional<std::string> value) {
  _cancelTimer();
  _outcome.complete(std::move(value));
}

void SignInListener::restartIdleTimer(Duration idle) {
  if (_outcome.isCompleted()) return;
  _cancelTimer();
  Completer<std::optional<std::string>> outcome = _outcome;
  _timer = _scheduler->schedule(idle, [outcome]() mutable { outcome.complete(std::optional<std::string>()); });
}

void SignInListener::close() {
  _server.stop();
  finish(std::nullopt);
}

Task<std::optional<std::string>> SignInListener::outcome() {
  Completer<std::optional<std::string>> outcome = _outcome;
  co_return co_await outcome.future();
}

void SignInListener::_cancelTimer() {
  if (_timer) _scheduler->cancel(_timer);
  _timer = 0;
}

}  // namespace tovra
