#include "app/services/integrations/linear_card_parser.h"

#include <nlohmann/json.hpp>

#include "app/services/integrations/card_json.h"
#include "app/services/integrations/token_import_connection.h"

namespace tovra {

models::ExternalTaskCard cardFromLinearJson(const nlohmann::json& issue) {
  return models::ExternalTaskCard{.id = issue.at("id").get<std::string>(),
                                  .provider = "linear",
                                  .title = jsonText(issue, "title").value_or(""),
                                  .description = nonEmptyCardText(jsonText(issue, "description")),
                                  .context = nonEmptyCardText(jsonText(cardJsonMember(issue, "team"), "name"))};
}

}  // namespace tovra
