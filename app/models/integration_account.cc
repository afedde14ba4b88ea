#include "app/models/integration_account.h"

#include <stdexcept>

namespace tovra {
namespace {

std::string requiredText(const nlohmann::json& json, const char* name) {
  const auto it = json.find(name);
  if (it == json.end() || !it->is_string()) throw std::invalid_argument(std::string("Account without ") + name);
  return it->get<std::string>();
}

}  // namespace

nlohmann::ordered_json IntegrationAccount::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["id"] = id;
  json["provider"] = provider;
  json["displayName"] = displayName;
  json["connectedAt"] = connectedAt.toIso8601String();
  return json;
}

IntegrationAccount IntegrationAccount::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) throw std::invalid_argument("Account is not an object");
  IntegrationAccount account;
  account.id = requiredText(json, "id");
  account.provider = requiredText(json, "provider");
  account.displayName = requiredText(json, "displayName");
  const std::optional<DateTime> connectedAt = DateTime::tryParse(requiredText(json, "connectedAt"));
  if (!connectedAt) throw std::invalid_argument("Account with an unreadable connection time");
  account.connectedAt = *connectedAt;
  return account;
}

}  // namespace tovra
