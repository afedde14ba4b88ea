// Cards of the mail and chat sources. An empty description or context is absent; the title never is.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "app/models/external_task_card.h"

namespace tovra {

// A starred message fetched in metadata form: its "Subject" header, else its snippet. Throws
// std::invalid_argument without a text "id".
models::ExternalTaskCard cardFromGmailJson(const nlohmann::json& message);
// A chat with its last message's preview: the preview's text as title, the topic (else the last sender)
// as context. Throws std::invalid_argument without a text "id".
models::ExternalTaskCard cardFromTeamsChatJson(const nlohmann::json& chat);

}  // namespace tovra
