// A starred message fetched in metadata form: its "Subject" header as title, else its snippet; the
// snippet as description. Throws std::invalid_argument without a text "id".
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "app/models/external_task_card.h"

namespace tovra {

models::ExternalTaskCard cardFromGmailJson(const nlohmann::json& message);

}  // namespace tovra
