#include "app/services/integrations/slack_card_parser.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "app/services/integrations/card_json.h"
#include "app/services/integrations/token_import_connection.h"

namespace tovra {

models::ExternalTaskCard cardFromSlackJson(const nlohmann::json& starred, const std::string& channelName) {
  const nlohmann::json& message = cardJsonMember(starred, "message");
  return models::ExternalTaskCard{
      .id = jsonText(starred, "channel").value_or("") + ":" + jsonText(message, "ts").value_or(""),
      .provider = "slack",
      .title = jsonText(message, "text").value_or(""),
      .context = channelName.empty() ? std::nullopt : std::optional<std::string>("#" + channelName)};
}

}  // namespace tovra
