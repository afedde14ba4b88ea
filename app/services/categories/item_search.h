// The search of the Apps and Websites pages: the query is the field's text trimmed and lower-cased, and
// an item passes when its lower-cased text contains it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovra {

std::string searchQuery(std::string_view fieldText);

// The items that pass, in the given order; an empty query keeps every item.
std::vector<std::string> filterItems(const std::vector<std::string>& items, const std::string& query);

}  // namespace tovra
