// A Trello card's card: "Board · List" as context. A missing "id" throws json's out_of_range.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "app/models/external_task_card.h"

namespace tovra {

models::ExternalTaskCard cardFromTrelloJson(const nlohmann::json& card);

}  // namespace tovra
