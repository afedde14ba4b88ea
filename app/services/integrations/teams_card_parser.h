// A Teams chat with its last message's preview: the preview's text as title, the topic (else the last
// sender) as context. Throws std::invalid_argument without a text "id".
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "app/models/external_task_card.h"

namespace tovra {

models::ExternalTaskCard cardFromTeamsChatJson(const nlohmann::json& chat);

}  // namespace tovra
