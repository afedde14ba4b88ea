// An Asana task's card: its projects' names as context. A missing "gid" throws json's out_of_range.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "app/models/external_task_card.h"

namespace tovra {

models::ExternalTaskCard cardFromAsanaJson(const nlohmann::json& task);

}  // namespace tovra
