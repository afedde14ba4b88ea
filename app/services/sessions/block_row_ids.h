// The ids of the block rows: name-based (version 5, URL namespace) from the user, the block start's UTC
// text (2026-03-05T14:15:00.000Z) and what the row counts, so that every device, and anything else that
// writes these rows, names a block's row alike and a second write replaces the first.
//
//   row.id = blockRowId(categoryBlockIdName(userId, blockTexts.of(row.hour), categoryId));
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/services/sessions/block_rows.h"

namespace tovra {

std::string categoryBlockIdName(std::string_view userId, std::string_view blockText, std::int64_t categoryId);
std::string appBlockIdName(std::string_view userId, std::string_view blockText, const AppKey& app);
std::string projectBlockIdName(std::string_view userId, std::string_view blockText, std::string_view projectId);

// The id a row of that name carries.
std::string blockRowId(std::string_view idName);

}  // namespace tovra
