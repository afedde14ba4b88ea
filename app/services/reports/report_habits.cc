#include "app/services/reports/report_habits.h"

#include <algorithm>

#include "app/services/sessions/url_domain.h"

namespace tovra {

std::size_t HabitTally::_totalOf(std::string_view appName, std::string_view windowTitle) {
  // The length first keeps two pairs that join to the same text apart.
  _windowKey.assign(std::to_string(appName.size()));
  _windowKey.push_back(':');
  _windowKey.append(appName);
  _windowKey.append(windowTitle);
  if (auto known = _byWindow.find(_windowKey); known != _byWindow.end()) return known->second;
  const std::optional<std::string> domain = extractUrlDomain(appName, windowTitle);
  std::string name = domain ? *domain : std::string(appName);
  auto [it, inserted] = _byName[domain ? 1 : 0].try_emplace(name, _totals.size());
  if (inserted) _totals.push_back({.name = std::move(name), .isDomain = domain.has_value()});
  _byWindow.emplace(_windowKey, it->second);
  return it->second;
}

void HabitTally::add(std::int64_t key, std::string_view appName, std::string_view windowTitle, std::int64_t seconds,
                     const std::shared_ptr<const models::Category>& category) {
  if (seconds < 1) return;
  Total& total = _totals[_totalOf(appName, windowTitle)];
  if (total.seconds == 0 || key < total.firstKey) total.firstKey = key;
  total.seconds += seconds;
  if (category && (!total.categoryKey || key < *total.categoryKey)) {
    total.categoryKey = key;
    total.category = category;
  }
}

HabitLists HabitTally::take() {
  std::vector<Total*> order;
  order.reserve(_totals.size());
  for (Total& total : _totals) order.push_back(&total);
  std::sort(order.begin(), order.end(), [](const Total* a, const Total* b) {
    return a->seconds != b->seconds ? a->seconds > b->seconds : a->firstKey < b->firstKey;
  });
  HabitLists out;
  for (Total* total : order) {
    (total->isDomain ? out.topDomains : out.topApps).emplace_back(total->name, total->seconds);
    if (total->category) (total->isDomain ? out.domainCategories : out.appCategories)[total->name] = total->category;
  }
  _totals.clear();
  _byName[0].clear();
  _byName[1].clear();
  _byWindow.clear();
  return out;
}

}  // namespace tovra
