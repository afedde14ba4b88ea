// Cards of the task trackers, one parser per source. An empty description or context is absent; the
// title is the empty string when the item has none. A required id of the wrong kind throws json's
// type_error (out_of_range when missing).
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/models/external_task_card.h"

namespace tovra {

models::ExternalTaskCard cardFromAsanaJson(const nlohmann::json& task);
// Id "owner/repo#7" when the repository and number are known, else the numeric id.
models::ExternalTaskCard cardFromGithubJson(const nlohmann::json& issue);
models::ExternalTaskCard cardFromJiraJson(const nlohmann::json& issue);
models::ExternalTaskCard cardFromTodoistJson(const nlohmann::json& task, const std::string& projectName);
models::ExternalTaskCard cardFromTrelloJson(const nlohmann::json& card);

}  // namespace tovra
