// A Notion page's card: the title is the page's title property, its pieces joined with nothing between
// them; the database's title as context. A missing "id" throws json's out_of_range.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/models/external_task_card.h"

namespace tovra {

models::ExternalTaskCard cardFromNotionJson(const nlohmann::json& page, const std::string& databaseTitle);
// The plain_text pieces of a Notion rich-text list, joined.
std::string notionPlainText(const nlohmann::json& richText);

}  // namespace tovra
