// The categories as one user sees them: where the user has a category setting, its focus, work and
// distraction flags replace the category's own; idle detection always stays the category's.
#pragma once

#include <vector>

#include "app/models/category.h"
#include "app/models/user_category_setting.h"
#include "app/services/sessions/category_map.h"

namespace tovra {

// Categories by id in list order; categories without id are left out. Of two settings for one category
// the later wins; of two categories with one id the later value stays at the earlier position. The
// settings are taken as given: the caller picks the user's.
CategoryMap resolveEffectiveCategories(const std::vector<models::Category>& categories,
                                       const std::vector<models::UserCategorySetting>& settings);

}  // namespace tovra
