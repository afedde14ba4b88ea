// A Jira issue's card: its project's name as context. A missing "id" throws json's out_of_range.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "app/models/external_task_card.h"

namespace tovra {

models::ExternalTaskCard cardFromJiraJson(const nlohmann::json& issue);

}  // namespace tovra
