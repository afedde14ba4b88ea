#include "app/services/dashboard/top_activities.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "app/services/dashboard/session_category.h"
#include "app/services/sessions/chart_data_helper.h"
#include "app/services/sessions/url_domain.h"

namespace tovra {

std::vector<TopActivity> topActivities(const std::vector<models::AppSession>& sessions, TopActivitiesType type,
                                       const CategoryMap* categories) {
  struct Entry {
    std::string key;
    std::int64_t seconds = 0;
    const models::Category* category = nullptr;
  };
  std::vector<Entry> entries;
  std::unordered_map<std::string, std::size_t> index;
  for (const auto& session : sessions) {
    const std::int64_t seconds = countedSeconds(session);
    if (seconds == 0) continue;
    std::string key;
    if (type == TopActivitiesType::apps) {
      key = session.appName;
    } else {
      auto domain = extractUrlDomain(session.appName, session.windowTitle.value_or(""));
      if (!domain) continue;
      key = std::move(*domain);
    }
    const auto counted = sessionCategory(session, categories);
    const models::Category* category = counted ? counted->category : nullptr;
    auto [it, inserted] = index.try_emplace(key, entries.size());
    if (inserted) {
      entries.push_back({key, 0, category});
    } else if (category) {
      Entry& entry = entries[it->second];
      if (!entry.category || category->isFocusCategory || category->isDistractionCategory) entry.category = category;
    }
    entries[it->second].seconds += seconds;
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.seconds > b.seconds; });
  if (entries.size() > kTopActivitiesLimit) entries.resize(kTopActivitiesLimit);

  std::vector<TopActivity> out;
  const double largest = entries.empty() ? 1.0 : static_cast<double>(entries.front().seconds);
  for (const auto& entry : entries)
    out.push_back({entry.key, entry.seconds, ChartDataHelper::getGroupColor(entry.category),
                   static_cast<double>(entry.seconds) / largest});
  return out;
}

}  // namespace tovra
