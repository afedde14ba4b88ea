// A Linear issue's card: its team's name as context. A missing "id" throws json's out_of_range.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "app/models/external_task_card.h"

namespace tovra {

models::ExternalTaskCard cardFromLinearJson(const nlohmann::json& issue);

}  // namespace tovra
