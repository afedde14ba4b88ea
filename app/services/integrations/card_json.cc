#include "app/services/integrations/card_json.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/services/integrations/token_import_connection.h"

namespace tovra {

std::optional<std::string> nonEmptyCardText(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

const nlohmann::json& cardJsonMember(const nlohmann::json& object, const char* key) {
  static const nlohmann::json kNone;
  if (!object.is_object()) return kNone;
  const auto found = object.find(key);
  return found == object.end() ? kNone : *found;
}

std::string joinedCardContext(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += " \u00b7 ";
    out += part;
  }
  return out;
}

std::optional<std::string> cardTextAt(const nlohmann::json& root, std::initializer_list<const char*> path) {
  const nlohmann::json* node = &root;
  for (const char* key : path) {
    if (!node->is_object()) return std::nullopt;
    const auto found = node->find(key);
    if (found == node->end()) return std::nullopt;
    node = &*found;
  }
  if (!node->is_string()) return std::nullopt;
  return node->get<std::string>();
}

std::string requiredCardId(const nlohmann::json& item) {
  std::optional<std::string> id = cardTextAt(item, {"id"});
  if (!id) throw std::invalid_argument("card item without an id");
  return *id;
}

models::ExternalTaskCard trackerCard(std::string id, const char* provider, const nlohmann::json& item,
                                     const char* titleKey, std::optional<std::string> description,
                                     std::optional<std::string> context) {
  return models::ExternalTaskCard{.id = std::move(id),
                                  .provider = provider,
                                  .title = jsonText(item, titleKey).value_or(""),
                                  .description = nonEmptyCardText(std::move(description)),
                                  .context = nonEmptyCardText(std::move(context))};
}

}  // namespace tovra
