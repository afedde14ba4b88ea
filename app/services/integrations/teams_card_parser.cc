#include "app/services/integrations/teams_card_parser.h"

#include <nlohmann/json.hpp>

#include "app/services/integrations/card_json.h"

namespace tovra {

models::ExternalTaskCard cardFromTeamsChatJson(const nlohmann::json& chat) {
  models::ExternalTaskCard card;
  card.id = requiredCardId(chat);
  card.provider = "teams";
  card.title = cardTextAt(chat, {"lastMessagePreview", "body", "content"}).value_or("");
  card.context = nonEmptyCardText(cardTextAt(chat, {"topic"}));
  if (!card.context) card.context = nonEmptyCardText(cardTextAt(chat, {"lastMessagePreview", "from", "user", "displayName"}));
  return card;
}

}  // namespace tovra
