#include "app/services/integrations/monday_card_parser.h"

#include <nlohmann/json.hpp>

#include "app/services/integrations/card_json.h"
#include "app/services/integrations/token_import_connection.h"

namespace tovra {

models::ExternalTaskCard cardFromMondayJson(const nlohmann::json& item, const std::string& boardName) {
  return models::ExternalTaskCard{.id = item.at("id").get<std::string>(),
                                  .provider = "monday",
                                  .title = jsonText(item, "name").value_or(""),
                                  .context = nonEmptyCardText(boardName)};
}

}  // namespace tovra
