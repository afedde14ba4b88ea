#include "app/services/integrations/notion_card_parser.h"

#include <nlohmann/json.hpp>

#include "app/services/integrations/card_json.h"
#include "app/services/integrations/token_import_connection.h"

namespace tovra {

std::string notionPlainText(const nlohmann::json& richText) {
  std::string out;
  if (richText.is_array())
    for (const nlohmann::json& piece : richText) out += jsonText(piece, "plain_text").value_or("");
  return out;
}

models::ExternalTaskCard cardFromNotionJson(const nlohmann::json& page, const std::string& databaseTitle) {
  std::string title;
  if (const nlohmann::json& properties = cardJsonMember(page, "properties"); properties.is_object())
    for (const nlohmann::json& property : properties) {
      if (jsonText(property, "type") != "title") continue;
      title = notionPlainText(cardJsonMember(property, "title"));
      break;
    }
  return models::ExternalTaskCard{.id = page.at("id").get<std::string>(),
                                  .provider = "notion",
                                  .title = std::move(title),
                                  .context = nonEmptyCardText(databaseTitle)};
}

}  // namespace tovra
