#include "app/services/integrations/github_card_parser.h"

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/services/integrations/card_json.h"
#include "app/services/integrations/token_import_connection.h"

namespace tovra {

models::ExternalTaskCard cardFromGithubJson(const nlohmann::json& issue) {
  const std::optional<std::string> repository = jsonText(cardJsonMember(issue, "repository"), "full_name");
  const nlohmann::json& number = cardJsonMember(issue, "number");
  const std::string id = repository && number.is_number_integer()
                             ? *repository + "#" + std::to_string(number.get<std::int64_t>())
                             : std::to_string(issue.at("id").get<std::int64_t>());
  return trackerCard(id, "github", issue, "title", jsonText(issue, "body"), repository);
}

}  // namespace tovra
