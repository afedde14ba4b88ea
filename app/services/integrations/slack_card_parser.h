// A starred Slack message's card: id "<channel>:<ts>"; context "#<channel name>" when the name is known.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/models/external_task_card.h"

namespace tovra {

models::ExternalTaskCard cardFromSlackJson(const nlohmann::json& starred, const std::string& channelName);

}  // namespace tovra
