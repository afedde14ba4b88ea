#include "app/services/categories/category_classification.h"

#include <algorithm>

#include "app/core/ids/uuid.h"

namespace tovra {

ClassificationFlags flagsOf(CategoryClassification classification) {
  switch (classification) {
    case CategoryClassification::focus: return {true, true, false};
    case CategoryClassification::work: return {true, false, false};
    case CategoryClassification::neutral: return {false, false, false};
    case CategoryClassification::distraction: return {false, false, true};
  }
  return {false, false, false};
}

CategoryClassification classificationShown(const models::Category& category,
                                           const std::optional<models::UserCategorySetting>& setting) {
  const bool focus = setting ? setting->isFocusCategory : category.isFocusCategory;
  const bool work = setting ? setting->isWorkCategory : category.isWorkCategory;
  const bool distraction = setting ? setting->isDistractionCategory : category.isDistractionCategory;
  if (focus) return CategoryClassification::focus;
  if (work) return CategoryClassification::work;
  if (distraction) return CategoryClassification::distraction;
  return CategoryClassification::neutral;
}

std::optional<models::UserCategorySetting> settingOf(const models::Category& category,
                                                     const std::vector<models::UserCategorySetting>& settings) {
  std::optional<models::UserCategorySetting> found;
  if (!category.id) return found;
  for (const auto& setting : settings)
    if (setting.categoryId == *category.id) found = setting;
  return found;
}

std::vector<models::Category> classifiableCategories(const std::vector<models::Category>& categories) {
  std::vector<models::Category> shown;
  for (const auto& category : categories)
    if (category.id && *category.id != models::Category::kDoNotTrackId) shown.push_back(category);
  std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return *a.id < *b.id; });
  return shown;
}

models::UserCategorySetting settingForClass(const models::Category& category,
                                            const std::optional<models::UserCategorySetting>& existing,
                                            const std::optional<std::string>& userId,
                                            CategoryClassification classification, DateTime now) {
  const ClassificationFlags flags = flagsOf(classification);
  return models::UserCategorySetting{.id = existing ? existing->id : std::optional<std::string>(Uuid::v4()),
                                     .userId = existing ? existing->userId : userId,
                                     .categoryId = category.id.value_or(0),
                                     .isWorkCategory = flags.isWorkCategory,
                                     .isFocusCategory = flags.isFocusCategory,
                                     .isDistractionCategory = flags.isDistractionCategory,
                                     .createdAt = existing ? existing->createdAt : std::nullopt,
                                     .updatedAt = now};
}

}  // namespace tovra
