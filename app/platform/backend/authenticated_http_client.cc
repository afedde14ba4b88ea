#include "app/platform/backend/authenticated_http_client.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/core/http/url.h"
#include "app/core/log/app_logger.h"
#include "app/core/http/url_path.h"

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool sameName(std::string_view a, std::string_view b) { return lowered(a) == lowered(b); }

// A sender that owns its HTTP client.
class OwnedClientSender final : public HttpSender {
 public:
  Task<HttpResponse> send(HttpRequest request) override { return _client.send(std::move(request)); }

 private:
  HttpClient _client;
};

enum class Charset { utf8, latin1, ascii };

Charset charsetOf(const HttpHeaders& headers) {
  const std::string type = lowered(findHeader(headers, "Content-Type").value_or(""));
  const auto at = type.find("charset=");
  if (at == std::string::npos) return Charset::utf8;
  std::string name = type.substr(at + 8);
  if (auto end = name.find_first_of("; "); end != std::string::npos) name.resize(end);
  if (!name.empty() && name.front() == '"') name = name.substr(1, name.size() > 1 ? name.size() - 2 : 0);
  if (name == "utf-8" || name == "utf8") return Charset::utf8;
  if (name == "iso-8859-1" || name == "latin1" || name == "latin-1") return Charset::latin1;
  return Charset::ascii;
}

std::string latin1ToUtf8(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Code points above U+00FF cannot be written in Latin-1; they become "?".
std::string utf8ToLatin1(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      i += 1;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
      const unsigned code = ((c & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
      out += code <= 0xFF ? static_cast<char>(code) : '?';
      i += 2;
    } else {
      out += '?';
      i += (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    }
  }
  return out;
}

bool isNullTimestamp(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_null();
}

}  // namespace

std::shared_ptr<AuthenticatedHttpClient> AuthenticatedHttpClient::create(std::shared_ptr<HttpSender> inner, std::string clientKey) {
  return std::shared_ptr<AuthenticatedHttpClient>(new AuthenticatedHttpClient(std::move(inner), std::move(clientKey)));
}

std::shared_ptr<AuthenticatedHttpClient> AuthenticatedHttpClient::overDefaultClient(std::string clientKey) {
  return create(std::make_shared<OwnedClientSender>(), std::move(clientKey));
}

Task<HttpResponse> AuthenticatedHttpClient::send(HttpRequest request) { return _send(shared_from_this(), std::move(request)); }

Task<void> AuthenticatedHttpClient::_updateHeaders(std::shared_ptr<AuthenticatedHttpClient> self, HttpRequest* request) {
  if (!self->_auth) throw std::logic_error("The backend client is not initialised");
  std::optional<Session> session = self->_auth->currentSession();
  if (!session) co_return;
  if (session->expiresWithin(kRefreshMargin)) session = co_await self->_auth->refreshSession();
  if (session->accessToken.empty()) co_return;
  for (auto& [name, value] : request->headers) {
    if (sameName(name, "Authorization"))
      value = "Bearer " + session->accessToken;
    else if (sameName(name, "apikey"))
      value = self->_clientKey;
  }
}

Task<HttpResponse> AuthenticatedHttpClient::_send(std::shared_ptr<AuthenticatedHttpClient> self, HttpRequest request) {
  if (urlPathOf(request.url).find("/auth/") == std::string::npos) {
    try {
      co_await _updateHeaders(self, &request);
    } catch (const std::exception& e) {
      AppLogger::warning(kTag, "Error updating offline request auth headers", e.what());
    }
    // A stored job carries its credential headers empty; without a session they get the client key,
    // which is what the backend client sends when nobody is signed in.
    for (auto it = request.headers.begin(); it != request.headers.end();) {
      const bool authorization = sameName(it->first, "Authorization");
      const bool apikey = sameName(it->first, "apikey");
      if ((authorization || apikey) && it->second.empty()) {
        if (self->_clientKey.empty()) {
          it = request.headers.erase(it);
          continue;
        }
        it->second = authorization ? "Bearer " + self->_clientKey : self->_clientKey;
      }
      ++it;
    }
  }
  const std::string method = request.method;
  const std::string url = request.url;
  HttpRequest outgoing = omitNullTimestamps(std::move(request));
  HttpResponse response = co_await self->_inner->send(std::move(outgoing));
  if (response.status >= 400) {
    AppLogger::warning(kTag, "Supabase error response: status " + std::to_string(response.status) + " for " + method + " " +
                                 redactUrlForLog(url) + "\nBody: " + errorBodyForLog(response.body));
  }
  co_return response;
}

HttpRequest omitNullTimestamps(HttpRequest request) {
  if (request.method != "POST" || request.body.empty()) return request;
  const std::string path = urlPathOf(request.url);
  if (path.rfind("/rest/v1/", 0) != 0 || path.rfind("/rest/v1/rpc/", 0) == 0) return request;
  const Charset charset = charsetOf(request.headers);
  Json object = Json::parse(charset == Charset::latin1 ? latin1ToUtf8(request.body) : request.body, nullptr, false);
  if (!object.is_object()) return request;
  if (!isNullTimestamp(object, "created_at") && !isNullTimestamp(object, "updated_at")) return request;
  for (const char* key : {"created_at", "updated_at"})
    if (isNullTimestamp(object, key)) object.erase(key);
  switch (charset) {
    case Charset::utf8:
      request.body = object.dump();
      break;
    case Charset::latin1:
      request.body = utf8ToLatin1(object.dump());
      break;
    case Charset::ascii:
      request.body = object.dump(-1, ' ', true);
      break;
  }
  return request;
}

std::string errorBodyForLog(const std::string& body) {
  static const char* const kErrorFields[] = {"code", "error_code", "error", "error_description", "message", "msg", "hint"};
  const Json parsed = Json::parse(body, nullptr, false);
  Json shown = Json::object();
  if (parsed.is_object()) {
    for (const char* key : kErrorFields) {
      auto it = parsed.find(key);
      if (it == parsed.end()) continue;
      if (it->is_string()) {
        std::string text = it->get<std::string>();
        if (text.size() > 300) text = text.substr(0, 300) + "…";
        shown[key] = text;
      } else if (it->is_number() || it->is_boolean()) {
        shown[key] = *it;
      }
    }
  }
  if (shown.empty()) return "[" + std::to_string(body.size()) + " bytes not shown]";
  return shown.dump();
}

}  // namespace tovra
