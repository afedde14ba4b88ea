#include "app/platform/backend/auth_session.h"

#include <stdexcept>

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;

std::optional<std::string> optionalText(const Json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::string requiredText(const Json& json, const char* key, const char* what) {
  auto value = optionalText(json, key);
  if (!value || value->empty()) throw std::invalid_argument(std::string(what) + " without " + key);
  return *value;
}

}  // namespace

BackendUser BackendUser::fromJson(const Json& json) {
  if (!json.is_object()) throw std::invalid_argument("user is not an object");
  BackendUser user;
  user.id = requiredText(json, "id", "user");
  user.email = optionalText(json, "email");
  user.createdAt = optionalText(json, "created_at").value_or("");
  user.lastSignInAt = optionalText(json, "last_sign_in_at");
  if (auto it = json.find("app_metadata"); it != json.end() && it->is_object()) user.appMetadata = *it;
  if (auto it = json.find("user_metadata"); it != json.end() && it->is_object()) user.userMetadata = *it;
  return user;
}

Json BackendUser::toJson() const {
  Json json = Json::object();
  json["id"] = id;
  json["email"] = email ? Json(*email) : Json(nullptr);
  json["created_at"] = createdAt;
  json["last_sign_in_at"] = lastSignInAt ? Json(*lastSignInAt) : Json(nullptr);
  json["app_metadata"] = appMetadata;
  json["user_metadata"] = userMetadata;
  return json;
}

Session Session::fromJson(const Json& json) {
  if (!json.is_object()) throw std::invalid_argument("session is not an object");
  Session session;
  session.accessToken = requiredText(json, "access_token", "session");
  session.refreshToken = requiredText(json, "refresh_token", "session");
  session.tokenType = optionalText(json, "token_type").value_or("bearer");
  if (auto it = json.find("expires_in"); it != json.end() && it->is_number()) session.expiresIn = it->get<std::int64_t>();
  if (auto it = json.find("expires_at"); it != json.end() && it->is_number()) {
    session.expiresAt = it->get<std::int64_t>();
  } else {
    session.expiresAt = Scheduler::current().nowMicros() / 1'000'000 + session.expiresIn;
  }
  auto user = json.find("user");
  if (user == json.end()) throw std::invalid_argument("session without user");
  session.user = BackendUser::fromJson(*user);
  return session;
}

Json Session::toJson() const {
  Json json = Json::object();
  json["access_token"] = accessToken;
  json["token_type"] = tokenType;
  json["expires_in"] = expiresIn;
  json["expires_at"] = expiresAt;
  json["refresh_token"] = refreshToken;
  json["user"] = user.toJson();
  return json;
}

bool Session::expiresWithin(Duration margin) const {
  const std::int64_t nowMicros = Scheduler::current().nowMicros();
  return expiresAt * 1'000'000 <= nowMicros + margin.count();
}

const char* authChangeEventName(AuthChangeEvent event) {
  switch (event) {
    case AuthChangeEvent::initialSession: return "initialSession";
    case AuthChangeEvent::signedIn: return "signedIn";
    case AuthChangeEvent::signedOut: return "signedOut";
    case AuthChangeEvent::tokenRefreshed: return "tokenRefreshed";
    case AuthChangeEvent::userUpdated: return "userUpdated";
  }
  return "";
}

}  // namespace tovra
