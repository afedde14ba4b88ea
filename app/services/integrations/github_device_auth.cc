#include "app/services/integrations/github_device_auth.h"

#include <chrono>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/core/async/capture_failure.h"
#include "app/core/async/delay.h"
#include "app/core/async/spawn.h"
#include "app/core/http/http_client.h"
#include "app/core/http/https_url.h"
#include "app/services/integrations/oauth_form.h"
#include "app/services/integrations/sign_in_not_configured_error.h"

namespace tovra {
namespace {

constexpr const char* kTag = "GithubDeviceAuth";
constexpr Duration kDefaultInterval = std::chrono::seconds(5);
constexpr Duration kSlowDownStep = std::chrono::seconds(5);
constexpr const char* kDeviceGrant = "urn:ietf:params:oauth:grant-type:device_code";

std::optional<std::string> stringField(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// "interval" in whole seconds; none when missing or not a positive number.
std::optional<Duration> intervalField(const nlohmann::json& object) {
  const auto it = object.find("interval");
  if (it == object.end() || !it->is_number()) return std::nullopt;
  const double seconds = std::trunc(it->get<double>());
  if (!(seconds >= 1)) return std::nullopt;
  return std::chrono::seconds(static_cast<std::int64_t>(seconds));
}

std::optional<nlohmann::json> jsonObject(const std::string& body) {
  nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

Task<void> pollForToken(std::shared_ptr<HttpClient> http, GithubDeviceAuth::Wait wait, std::string tokenUrl,
                        QueryParameters form, Duration interval,
                        std::shared_ptr<PendingGithubAuthorization::Flow> flow) {
  while (true) {
    co_await wait(interval);
    if (flow->cancelled) break;
    HttpRequest request = formPost(tokenUrl, form);
    Captured<HttpResponse> sent = co_await captureFailure(http->send(std::move(request)));
    if (sent.failure) {
      // A request that got no answer ends the flow quietly; anything else is a fault of ours.
      if (!failureIs<HttpTransportError>(sent.failure)) flow->token.completeError(sent.failure);
      break;
    }
    if (sent.value->status != 200) break;
    const std::optional<nlohmann::json> answer = jsonObject(sent.value->body);
    if (!answer) break;
    if (std::optional<std::string> token = stringField(*answer, "access_token")) {
      flow->token.complete(std::move(token));
      co_return;
    }
    const std::optional<std::string> error = stringField(*answer, "error");
    if (error == "authorization_pending") continue;
    if (error == "slow_down") {
      interval = intervalField(*answer).value_or(interval + kSlowDownStep);
      continue;
    }
    break;  // expired, refused, or an answer without either
  }
  flow->token.complete(std::optional<std::string>());
}

}  // namespace

Task<std::optional<std::string>> PendingGithubAuthorization::token() const {
  std::shared_ptr<Flow> flow = _flow;
  co_return co_await flow->token.future();
}

Task<void> PendingGithubAuthorization::cancel() const {
  _flow->cancelled = true;
  co_return;
}

GithubDeviceAuth::GithubDeviceAuth(std::string clientId, std::string host, std::shared_ptr<HttpClient> http, Wait wait)
    : _clientId(std::move(clientId)),
      _host(std::move(host)),
      _http(http ? std::move(http) : std::make_shared<HttpClient>()),
      _wait(wait ? std::move(wait) : Wait([](Duration d) -> Task<void> { co_await delay(d); })) {}

Task<PendingGithubAuthorization> GithubDeviceAuth::begin() {
  if (_clientId.empty()) throw SignInNotConfiguredError("GitHub");
  // Copies: nothing of this object is touched after the wait.
  const std::string clientId = _clientId;
  const std::string host = _host;
  Wait wait = _wait;
  std::shared_ptr<HttpClient> http = _http;
  const QueryParameters codeForm = {{"client_id", clientId}, {"scope", kScope}};
  HttpRequest request = formPost(host + "/login/device/code", codeForm);
  const HttpResponse response = co_await http->send(std::move(request));
  if (response.status != 200)
    throw GithubDeviceAuthException("device-code request failed (" + std::to_string(response.status) + ")");
  const std::optional<nlohmann::json> answer = jsonObject(response.body);
  std::optional<std::string> deviceCode, userCode, verificationUri;
  if (answer) {
    deviceCode = stringField(*answer, "device_code");
    userCode = stringField(*answer, "user_code");
    verificationUri = stringField(*answer, "verification_uri");
  }
  // The address is opened in the browser: a reply naming anything but an https page is not GitHub's.
  if (!deviceCode || !userCode || !verificationUri || !isHttpsUrl(*verificationUri))
    throw GithubDeviceAuthException("malformed device-code response");
  const Duration interval = intervalField(*answer).value_or(kDefaultInterval);

  auto flow = std::make_shared<PendingGithubAuthorization::Flow>();
  QueryParameters tokenForm = {{"client_id", clientId}, {"device_code", *deviceCode}, {"grant_type", kDeviceGrant}};
  spawn(pollForToken(http, std::move(wait), host + "/login/oauth/access_token", std::move(tokenForm), interval, flow),
        kTag);
  co_return PendingGithubAuthorization(std::move(*userCode), std::move(*verificationUri), flow);
}

}  // namespace tovra
