#include "app/services/categories/effective_categories.h"

#include <cstdint>
#include <unordered_map>

namespace tovra {

using models::Category;
using models::UserCategorySetting;

CategoryMap resolveEffectiveCategories(const std::vector<Category>& categories,
                                       const std::vector<UserCategorySetting>& settings) {
  std::unordered_map<std::int64_t, const UserCategorySetting*> settingById;
  for (const UserCategorySetting& setting : settings) settingById[setting.categoryId] = &setting;

  CategoryMap result;
  for (const Category& category : categories) {
    if (!category.id) continue;
    auto it = settingById.find(*category.id);
    if (it == settingById.end()) {
      result.put(*category.id, category);
      continue;
    }
    Category effective = category;
    effective.isFocusCategory = it->second->isFocusCategory;
    effective.isWorkCategory = it->second->isWorkCategory;
    effective.isDistractionCategory = it->second->isDistractionCategory;
    result.put(*category.id, std::move(effective));
  }
  return result;
}

}  // namespace tovra
