#include "app/services/integrations/trello_card_parser.h"

#include <nlohmann/json.hpp>

#include "app/services/integrations/card_json.h"
#include "app/services/integrations/token_import_connection.h"

namespace tovra {

models::ExternalTaskCard cardFromTrelloJson(const nlohmann::json& trelloCard) {
  const std::string context = joinedCardContext({jsonText(cardJsonMember(trelloCard, "board"), "name").value_or(""),
                                                 jsonText(cardJsonMember(trelloCard, "list"), "name").value_or("")});
  return trackerCard(trelloCard.at("id").get<std::string>(), "trello", trelloCard, "name",
                     jsonText(trelloCard, "desc"), context);
}

}  // namespace tovra
