// A Monday item's card: the board's name as context. A missing "id" throws json's out_of_range.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/models/external_task_card.h"

namespace tovra {

models::ExternalTaskCard cardFromMondayJson(const nlohmann::json& item, const std::string& boardName);

}  // namespace tovra
