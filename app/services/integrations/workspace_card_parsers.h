// Cards of the workspace sources. An empty description or context is absent; the title is the empty
// string when the item has none. A required id of the wrong kind throws json's type_error.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/models/external_task_card.h"

namespace tovra {

models::ExternalTaskCard cardFromLinearJson(const nlohmann::json& issue);
models::ExternalTaskCard cardFromMondayJson(const nlohmann::json& item, const std::string& boardName);
// The title is the page's title property, its pieces joined with nothing between them.
models::ExternalTaskCard cardFromNotionJson(const nlohmann::json& page, const std::string& databaseTitle);
// Id "<channel>:<ts>"; context "#<channel name>" when the name is known.
models::ExternalTaskCard cardFromSlackJson(const nlohmann::json& starred, const std::string& channelName);
// The plain_text pieces of a Notion rich-text list, joined.
std::string notionPlainText(const nlohmann::json& richText);

}  // namespace tovra
