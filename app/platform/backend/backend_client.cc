#include "app/platform/backend/backend_client.h"

#include <utility>

#include "app/core/log/app_logger.h"
#include "app/platform/backend/backend_errors.h"

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kTag = "BackendClient";

BackendAuth::Options authOptions(const BackendClient::Options& options) {
  BackendAuth::Options out;
  out.url = options.url;
  out.anonKey = options.anonKey;
  out.storageKey = options.sessionStorageKey;
  return out;
}

std::string trimmed(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

BackendClient::BackendClient(Options options, HttpSender& http, CredentialStore& store)
    : _options(std::move(options)), _http(&http), _auth(authOptions(_options), http, store) {
  _options.url = trimmed(_options.url);
}

Task<HttpResponse> BackendClient::sendAuthorized(std::string method, std::string path, QueryParameters query,
                                                 HttpHeaders headers, std::string body) {
  std::optional<Session> session = co_await _auth.freshSession();
  HttpRequest request;
  request.method = method;
  request.url = query.empty() ? _options.url + path : appendQuery(_options.url + path, query);
  request.headers.emplace_back("apikey", _options.anonKey);
  const std::string token = session ? session->accessToken : _options.anonKey;
  if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);
  for (auto& header : headers) request.headers.push_back(std::move(header));
  request.body = std::move(body);
  co_return co_await _http->send(std::move(request));
}

Task<FunctionResponse> BackendClient::invokeFunction(std::string name, Json body) {
  bool ok = !name.empty();
  for (char c : name) ok = ok && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_');
  if (!ok) throw std::invalid_argument("Not a function name: " + name);
  HttpHeaders headers = {{"Content-Type", "application/json"}};
  std::string text = body.dump();
  HttpResponse response =
      co_await sendAuthorized("POST", "/functions/v1/" + name, QueryParameters(), std::move(headers), std::move(text));
  FunctionResponse out;
  out.status = response.status;
  out.data = Json::parse(response.body, nullptr, false);
  if (out.data.is_discarded()) out.data = nullptr;
  out.body = std::move(response.body);
  if (response.isSuccess()) co_return out;
  std::string message = "Server function " + name + " failed with status " + std::to_string(out.status);
  if (out.data.is_object()) {
    for (const char* key : {"error", "message"}) {
      auto it = out.data.find(key);
      if (it != out.data.end() && it->is_string()) {
        message = it->get<std::string>();
        break;
      }
    }
  }
  AppLogger::debug(kTag, "POST /functions/v1/" + name + " answered " + std::to_string(out.status));
  throw FunctionError(message, out.status, out.body);
}

}  // namespace tovra
