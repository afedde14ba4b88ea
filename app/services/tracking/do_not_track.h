// isDoNotTrack: the category whose windows are never recorded, known by its id or by its name.
#pragma once

#include "app/models/category.h"
#include "app/services/sessions/lower_case.h"

namespace tovra {

inline bool isDoNotTrack(const models::Category& category) {
  return category.id == models::Category::kDoNotTrackId || lowerCase(category.displayName) == "do not track";
}

}  // namespace tovra
