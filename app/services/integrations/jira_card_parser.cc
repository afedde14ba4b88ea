#include "app/services/integrations/jira_card_parser.h"

#include <nlohmann/json.hpp>

#include "app/services/integrations/card_json.h"
#include "app/services/integrations/token_import_connection.h"

namespace tovra {

models::ExternalTaskCard cardFromJiraJson(const nlohmann::json& issue) {
  const nlohmann::json& fields = cardJsonMember(issue, "fields");
  // A rich-text document is no description.
  return trackerCard(issue.at("id").get<std::string>(), "jira", fields, "summary", jsonText(fields, "description"),
                     jsonText(cardJsonMember(fields, "project"), "name"));
}

}  // namespace tovra
