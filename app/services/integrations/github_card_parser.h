// A GitHub issue's card: id "owner/repo#7" when the repository and number are known, else the numeric
// id; the repository as context. A required id of the wrong kind throws json's type_error.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "app/models/external_task_card.h"

namespace tovra {

models::ExternalTaskCard cardFromGithubJson(const nlohmann::json& issue);

}  // namespace tovra
