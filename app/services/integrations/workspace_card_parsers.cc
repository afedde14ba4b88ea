#include "app/services/integrations/workspace_card_parsers.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "app/services/integrations/token_import_connection.h"

namespace tovra {
namespace {

std::optional<std::string> nonEmpty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

const nlohmann::json& member(const nlohmann::json& object, const char* key) {
  static const nlohmann::json kNone;
  if (!object.is_object()) return kNone;
  const auto found = object.find(key);
  return found == object.end() ? kNone : *found;
}

}  // namespace

std::string notionPlainText(const nlohmann::json& richText) {
  std::string out;
  if (richText.is_array())
    for (const nlohmann::json& piece : richText) out += jsonText(piece, "plain_text").value_or("");
  return out;
}

models::ExternalTaskCard cardFromLinearJson(const nlohmann::json& issue) {
  return models::ExternalTaskCard{.id = issue.at("id").get<std::string>(),
                                  .provider = "linear",
                                  .title = jsonText(issue, "title").value_or(""),
                                  .description = nonEmpty(jsonText(issue, "description")),
                                  .context = nonEmpty(jsonText(member(issue, "team"), "name"))};
}

models::ExternalTaskCard cardFromMondayJson(const nlohmann::json& item, const std::string& boardName) {
  return models::ExternalTaskCard{.id = item.at("id").get<std::string>(),
                                  .provider = "monday",
                                  .title = jsonText(item, "name").value_or(""),
                                  .context = nonEmpty(boardName)};
}

models::ExternalTaskCard cardFromNotionJson(const nlohmann::json& page, const std::string& databaseTitle) {
  std::string title;
  if (const nlohmann::json& properties = member(page, "properties"); properties.is_object())
    for (const nlohmann::json& property : properties) {
      if (jsonText(property, "type") != "title") continue;
      title = notionPlainText(member(property, "title"));
      break;
    }
  return models::ExternalTaskCard{.id = page.at("id").get<std::string>(),
                                  .provider = "notion",
                                  .title = std::move(title),
                                  .context = nonEmpty(databaseTitle)};
}

models::ExternalTaskCard cardFromSlackJson(const nlohmann::json& starred, const std::string& channelName) {
  const nlohmann::json& message = member(starred, "message");
  return models::ExternalTaskCard{
      .id = jsonText(starred, "channel").value_or("") + ":" + jsonText(message, "ts").value_or(""),
      .provider = "slack",
      .title = jsonText(message, "text").value_or(""),
      .context = channelName.empty() ? std::nullopt : std::optional<std::string>("#" + channelName)};
}

}  // namespace tovra
