#include "app/services/integrations/asana_card_parser.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "app/services/integrations/card_json.h"
#include "app/services/integrations/token_import_connection.h"

namespace tovra {

models::ExternalTaskCard cardFromAsanaJson(const nlohmann::json& task) {
  std::vector<std::string> projects;
  if (const nlohmann::json& list = cardJsonMember(task, "projects"); list.is_array())
    for (const nlohmann::json& project : list) projects.push_back(jsonText(project, "name").value_or(""));
  return trackerCard(task.at("gid").get<std::string>(), "asana", task, "name", jsonText(task, "notes"),
                     joinedCardContext(projects));
}

}  // namespace tovra
