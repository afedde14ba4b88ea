// What a category counts as in the user's own metrics: Focus, Work, Neutral or Distraction, written as
// the three flags of a UserCategorySetting laid over the category's own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/category.h"
#include "app/models/user_category_setting.h"

namespace tovra {

enum class CategoryClassification { focus, work, neutral, distraction };

struct ClassificationFlags {
  bool isWorkCategory;
  bool isFocusCategory;
  bool isDistractionCategory;
};

ClassificationFlags flagsOf(CategoryClassification classification);

// From the setting when there is one, else from the category's own flags: focus, then work, then
// distraction, else neutral.
CategoryClassification classificationShown(const models::Category& category,
                                           const std::optional<models::UserCategorySetting>& setting);

// The setting of the category; of several, the one read last.
std::optional<models::UserCategorySetting> settingOf(const models::Category& category,
                                                     const std::vector<models::UserCategorySetting>& settings);

// The categories that take a class: those with an id other than Do Not Track, by id ascending.
std::vector<models::Category> classifiableCategories(const std::vector<models::Category>& categories);

// The setting to write: the existing one's id, user and creation time kept, else a new id and the user.
models::UserCategorySetting settingForClass(const models::Category& category,
                                            const std::optional<models::UserCategorySetting>& existing,
                                            const std::optional<std::string>& userId,
                                            CategoryClassification classification, DateTime now);

}  // namespace tovra
