// The "select" parameter of a table read: columns, "*", and embedded rows of a related table
// ("*,category:categories(*)"). Rows are embedded through their foreign-key column (category_id, project_id).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/dev-backend/dev_store.h"

namespace tovra::devbackend {

struct SelectItem {
  enum class Kind { all, column, embed };
  Kind kind = Kind::all;
  std::string name;   // column, or the embedded table
  std::string alias;  // the key in the answer; the name when not given
  std::vector<SelectItem> inner;
};

// Throws std::invalid_argument for a list it cannot read.
std::vector<SelectItem> parseSelect(const std::string& text);

// The foreign-key column through which `table` is embedded, or none when no relation leads there.
std::optional<std::string> foreignKeyFor(const std::string& table);

// Finds the visible row of `table` whose id is `id` (null when none).
using RowLookup = std::function<Json(const std::string& table, const Json& id)>;

// `row` with the listed columns and embedded rows.
Json shapeRow(const Json& row, const std::vector<SelectItem>& items, const RowLookup& lookup);

}  // namespace tovra::devbackend
