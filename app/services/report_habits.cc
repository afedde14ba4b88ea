#include "app/services/report_habits.h"

#include <algorithm>
#include <unordered_map>

#include "app/services/url_domain.h"

namespace tovra::report_habits {

namespace {

using Totals = std::vector<std::pair<std::string, std::int64_t>>;

void add(Totals& totals, std::unordered_map<std::string, std::size_t>& index, const std::string& name,
         std::int64_t seconds) {
  auto [it, inserted] = index.try_emplace(name, totals.size());
  if (inserted) totals.emplace_back(name, 0);
  totals[it->second].second += seconds;
}

}  // namespace

HabitLists compute(const std::vector<models::AppSession>& sessions) {
  HabitLists out;
  std::unordered_map<std::string, std::size_t> appIndex, domainIndex;
  for (const auto& session : sessions) {
    const std::int64_t seconds = session.durationSeconds.value_or(0);
    if (seconds < 1) continue;
    const std::optional<std::string> domain = extractUrlDomain(session.appName, session.windowTitle.value_or(""));
    const std::string& name = domain ? *domain : session.appName;
    auto& categories = domain ? out.domainCategories : out.appCategories;
    add(domain ? out.topDomains : out.topApps, domain ? domainIndex : appIndex, name, seconds);
    if (session.category && !categories[name]) categories[name] = session.category;
  }
  auto bySeconds = [](const auto& a, const auto& b) { return a.second > b.second; };
  std::stable_sort(out.topApps.begin(), out.topApps.end(), bySeconds);
  std::stable_sort(out.topDomains.begin(), out.topDomains.end(), bySeconds);
  return out;
}

}  // namespace tovra::report_habits
