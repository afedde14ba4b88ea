#include "app/services/auth/sign_in_with_oauth_loopback.h"

#include <memory>
#include <optional>
#include <utility>

#include "app/core/async/completer.h"
#include "app/core/http/loopback_server.h"
#include "app/core/log/app_logger.h"
#include "app/platform/backend/pkce.h"

namespace tovra {
namespace {

constexpr const char* kTag = "OAuthLoopback";
constexpr const char* kProvider = "google";
// A browser's GET carries no body; anything larger is not the sign-in redirect.
constexpr std::size_t kMaxRequestBytes = 8 * 1024;

struct CallbackOutcome {
  bool timedOut = false;
  std::optional<std::string> code;
};

struct CallbackWait {
  std::string state;
  bool answered = false;
  Completer<CallbackOutcome> outcome;
};

LoopbackResponse closing(LoopbackResponse response) {
  response.headers.emplace_back("Connection", "close");
  return response;
}

LoopbackResponse notFound() { return closing(LoopbackResponse::text(404, "Not found")); }

bool sameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

LoopbackResponse answerCallback(CallbackWait& wait, const LoopbackRequest& request) {
  if (request.path != kLoginCallbackPath || request.method != "GET" || wait.answered) return notFound();
  const std::optional<std::string> state = request.queryValue("state");
  if (!state || !sameText(*state, wait.state)) {
    AppLogger::warning(kTag, "Refused a sign-in callback without the expected state");
    return closing(LoopbackResponse::text(400, "Bad request"));
  }
  wait.answered = true;
  std::optional<std::string> code = request.queryValue("code");
  if (code && code->empty()) code.reset();
  const bool gotCode = code.has_value();
  CallbackOutcome outcome;
  outcome.code = std::move(code);
  wait.outcome.complete(std::move(outcome));
  LoopbackResponse page{200, {{"Content-Type", "text/html; charset=utf-8"}}, loginCallbackPage(gotCode)};
  return closing(std::move(page));
}

// Cancels the time-out when the sign-in ends another way.
class TimerGuard {
 public:
  TimerGuard(Scheduler& scheduler, Scheduler::TimerId id) : _scheduler(&scheduler), _id(id) {}
  ~TimerGuard() { _scheduler->cancel(_id); }
  TimerGuard(const TimerGuard&) = delete;
  TimerGuard& operator=(const TimerGuard&) = delete;

 private:
  Scheduler* _scheduler;
  Scheduler::TimerId _id;
};

}  // namespace

std::string loginCallbackPage(bool signedIn) {
  const char* text = signedIn ? "You can close this tab and return to Tovra."
                              : "Sign-in was cancelled. You can close this tab and return to Tovra.";
  return std::string(
             "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tovra</title></head>"
             "<body style=\"font-family: sans-serif; text-align: center; padding-top: 4em;\"><p>") +
         text + "</p></body></html>";
}

Task<bool> signInWithOAuthLoopback(BackendAuth& auth, SignInUrlOpener openUrl, Duration timeout) {
  LoopbackServer::Options options;
  options.port = 0;
  options.maxRequestBytes = kMaxRequestBytes;
  // Destroying the server stops it and drops its connections, on every way out of this function.
  auto server = std::make_unique<LoopbackServer>(options);
  auto wait = std::make_shared<CallbackWait>();
  wait->state = pkce::randomToken(24);
  server->handle("/", [](const LoopbackRequest&) { return notFound(); });
  server->handle(kLoginCallbackPath, [wait](const LoopbackRequest& request) { return answerCallback(*wait, request); });

  const std::string redirectTo = server->baseUrl() + kLoginCallbackPath + "?state=" + wait->state;
  const std::string signInUrl = auth.getOAuthSignInUrl(kProvider, redirectTo);
  const bool opened = co_await openUrl(signInUrl);
  if (!opened) co_return false;

  Scheduler& scheduler = Scheduler::current();
  Completer<CallbackOutcome> outcomeCompleter = wait->outcome;
  const Scheduler::TimerId timer = scheduler.schedule(timeout, [outcomeCompleter]() mutable {
    CallbackOutcome timedOut;
    timedOut.timedOut = true;
    outcomeCompleter.complete(std::move(timedOut));
  });
  TimerGuard timerGuard(scheduler, timer);

  CallbackOutcome outcome = co_await wait->outcome.future();
  if (outcome.timedOut) {
    AppLogger::info(kTag, "No sign-in callback came in time");
    co_return false;
  }
  if (!outcome.code) co_return false;
  co_await auth.exchangeCodeForSession(std::move(*outcome.code));
  co_return true;
}

}  // namespace tovra
