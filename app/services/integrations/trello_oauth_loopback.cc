#include "app/services/integrations/trello_oauth_loopback.h"

#include <stdexcept>
#include <utility>

#include "app/core/async/spawn.h"
#include "app/platform/backend/pkce.h"
#include "app/services/integrations/oauth_form.h"
#include "app/services/integrations/sign_in_listener.h"
#include "app/services/integrations/sign_in_not_configured_error.h"
#include "app/services/integrations/sign_in_pages.h"

namespace tovra {
namespace {

constexpr const char* kTag = "TrelloOAuthLoopback";
// Two-way sync writes cards, so the token must allow writes.
constexpr const char* kScope = "read,write";

struct Served {
  std::string path;
  Duration idleTimeout;
};

LoopbackResponse answer(SignInListener& listener, const Served& served, const LoopbackRequest& request) {
  if (request.method != "GET" || request.path != served.path) return signInNotFound();
  std::optional<std::string> token = request.queryValue("token");
  if (token && !token->empty()) {
    listener.finish(std::move(token));
    return signInPageResponse(signInPage(kSignInDoneMessage));
  }
  listener.restartIdleTimer(served.idleTimeout);
  return signInPageResponse(TrelloOAuthLoopback::relayPage());
}

std::shared_ptr<SignInListener> bindFirstFree(const std::vector<int>& ports) {
  std::exception_ptr lastFailure;
  for (const int port : ports) {
    try {
      return std::make_shared<SignInListener>(port);
    } catch (const std::runtime_error&) {
      lastFailure = std::current_exception();
    }
  }
  if (!lastFailure) throw std::invalid_argument("No listener port to try");
  std::rethrow_exception(lastFailure);
}

Task<void> awaitToken(std::shared_ptr<SignInListener> listener, Completer<std::optional<std::string>> token) {
  std::optional<std::string> value = co_await listener->outcome();
  listener->close();
  token.complete(std::move(value));
}

}  // namespace

Task<std::optional<std::string>> PendingTrelloAuthorization::token() const {
  Completer<std::optional<std::string>> token = _token;
  co_return co_await token.future();
}

Task<void> PendingTrelloAuthorization::cancel() const {
  _listener->close();
  co_return;
}

TrelloOAuthLoopback::TrelloOAuthLoopback(std::string appKey, std::string webHost, std::vector<int> ports,
                                         Duration idleTimeout)
    : _appKey(std::move(appKey)), _webHost(std::move(webHost)), _ports(std::move(ports)), _idleTimeout(idleTimeout) {}

std::string TrelloOAuthLoopback::relayPage() {
  // The token stays out of the address bar and history once read.
  return std::string("<html><body style=\"") + kSignInPageStyle +
         "\"><p id=\"m\">Connecting to Tovra\u2026</p><script>"
         "(function(){var p=new URLSearchParams(location.hash.slice(1));var t=p.get('token');"
         "history.replaceState(null,'',location.pathname);var m=document.getElementById('m');"
         "if(!t){m.textContent='" +
         kSignInCancelledMessage +
         "';return;}"
         "fetch(location.pathname+'?token='+encodeURIComponent(t),{cache:'no-store'})"
         ".finally(function(){m.textContent='" +
         kSignInDoneMessage + "';});})();</script></body></html>";
}

Task<PendingTrelloAuthorization> TrelloOAuthLoopback::begin() {
  if (_appKey.empty()) throw SignInNotConfiguredError("Trello");
  std::shared_ptr<SignInListener> listener = bindFirstFree(_ports);
  // A path nobody else knows: another page on this machine cannot fake the token's return.
  auto served = std::make_shared<Served>(Served{"/" + pkce::randomToken(24), _idleTimeout});
  const std::string returnUrl = listener->baseUrl() + served->path;
  SignInListener* raw = listener.get();  // the server, and so its handler, dies with the listener
  listener->server().handle("/", [raw, served](const LoopbackRequest& request) { return answer(*raw, *served, request); });
  const std::string authorizationUrl = withFormQuery(_webHost + "/1/authorize", {{"expiration", "never"},
                                                                                 {"name", "Tovra"},
                                                                                 {"scope", kScope},
                                                                                 {"response_type", "token"},
                                                                                 {"key", _appKey},
                                                                                 {"return_url", returnUrl}});
  listener->restartIdleTimer(_idleTimeout);
  Completer<std::optional<std::string>> token;
  spawn(awaitToken(listener, token), kTag);
  co_return PendingTrelloAuthorization(authorizationUrl, listener, token);
}

}  // namespace tovra
