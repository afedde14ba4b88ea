// A Todoist task's card, its project's name as context. A missing "id" throws json's out_of_range.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/models/external_task_card.h"

namespace tovra {

models::ExternalTaskCard cardFromTodoistJson(const nlohmann::json& task, const std::string& projectName);

}  // namespace tovra
