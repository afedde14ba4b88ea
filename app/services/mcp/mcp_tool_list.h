// The eight task tools as "tools/list" describes them: names, descriptions and input schemas, in the
// order agents see them.
#pragma once

#include <nlohmann/json.hpp>

namespace tovra {

// The value of "tools".
const nlohmann::ordered_json& mcpToolList();

}  // namespace tovra
