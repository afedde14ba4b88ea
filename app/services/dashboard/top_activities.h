// The ten applications or website domains with the most time today, for the dashboard's top lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/models/app_session.h"
#include "app/services/sessions/category_map.h"

namespace tovra {

enum class TopActivitiesType { apps, websites };

struct TopActivity {
  std::string key;  // the application name or the domain
  std::int64_t seconds = 0;
  std::uint32_t color = 0;  // the functional group's colour of the remembered category
  double fraction = 0;      // of the largest total: the first row is always 1
};

inline constexpr std::size_t kTopActivitiesLimit = 10;

// Walks the counted sessions in the order given. A key's colour comes from the first session's
// category, replaced later only when none was stored or the later one is a focus or a distraction
// category. Websites skip the sessions without a domain.
std::vector<TopActivity> topActivities(const std::vector<models::AppSession>& sessions, TopActivitiesType type,
                                       const CategoryMap* categories);

}  // namespace tovra
