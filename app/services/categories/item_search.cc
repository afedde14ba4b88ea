#include "app/services/categories/item_search.h"

#include "app/services/categories/rule_lists.h"
#include "app/services/sessions/lower_case.h"

namespace tovra {

std::string searchQuery(std::string_view fieldText) { return lowerCase(trimmedText(fieldText)); }

std::vector<std::string> filterItems(const std::vector<std::string>& items, const std::string& query) {
  std::vector<std::string> kept;
  for (const auto& item : items)
    if (query.empty() || lowerCase(item).find(query) != std::string::npos) kept.push_back(item);
  return kept;
}

}  // namespace tovra
