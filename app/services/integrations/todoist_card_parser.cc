#include "app/services/integrations/todoist_card_parser.h"

#include <nlohmann/json.hpp>

#include "app/services/integrations/card_json.h"
#include "app/services/integrations/token_import_connection.h"

namespace tovra {

models::ExternalTaskCard cardFromTodoistJson(const nlohmann::json& task, const std::string& projectName) {
  return trackerCard(task.at("id").get<std::string>(), "todoist", task, "content", jsonText(task, "description"),
                     projectName);
}

}  // namespace tovra
