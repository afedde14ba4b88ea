// SignInListener: the one-shot listener a browser sign-in waits on. It binds 127.0.0.1 only, ends once
// (with the value the browser brought, or none on time-out or close), and its close drops every open
// connection. The owner registers its handlers on server() and decides what ends the wait.
//
// Held by shared_ptr between the waiting coroutine and the pending sign-in's cancel. UI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/async/completer.h"
#include "app/core/async/scheduler.h"
#include "app/core/async/task.h"
#include "app/core/http/loopback_server.h"

namespace tovra {

class SignInListener {
 public:
  // Binds 127.0.0.1:`port` (0: a free port); throws std::runtime_error when it cannot.
  explicit SignInListener(int port);
  ~SignInListener();
  SignInListener(const SignInListener&) = delete;
  SignInListener& operator=(const SignInListener&) = delete;

  LoopbackServer& server() { return _server; }
  int port() const { return _server.port(); }
  // "http://127.0.0.1:<port>"
  std::string baseUrl() const { return _server.baseUrl(); }

  // Ends the wait with `value`; the first end wins.
  void finish(std::optional<std::string> value);
  // Starts the idle clock again: `idle` without another restart ends the wait with none.
  void restartIdleTimer(Duration idle);
  // Stops listening, drops open connections and ends the wait with none. Safe at any time, twice too.
  void close();
  // The end of the wait. One waiter.
  Task<std::optional<std::string>> outcome();

 private:
  void _cancelTimer();

  LoopbackServer _server;
  Completer<std::optional<std::string>> _outcome;
  Scheduler* _scheduler;
  Scheduler::TimerId _timer = 0;
};

}  // namespace tovra
