// The habit spotlight's lists: time per application and per website domain over the range's sessions.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/models/category.h"

namespace tovra {

struct HabitLists {
  std::vector<std::pair<std::string, std::int64_t>> topApps;     // largest first
  std::vector<std::pair<std::string, std::int64_t>> topDomains;  // largest first
  // The category of each name's first session that has one, for its colour.
  std::map<std::string, std::shared_ptr<const models::Category>> appCategories;
  std::map<std::string, std::shared_ptr<const models::Category>> domainCategories;
};

// Sums sessions into the lists, in any order: `key` is the session's local row key, which tells the
// first session (for the category kept and for the order of equal totals).
//
// A session counts under its window's web domain when it has one, else under its application; sessions
// under a second are skipped. Equal totals keep the order of their names' first sessions.
class HabitTally {
 public:
  void add(std::int64_t key, std::string_view appName, std::string_view windowTitle, std::int64_t seconds,
           const std::shared_ptr<const models::Category>& category);
  HabitLists take();

 private:
  struct Total {
    std::string name;
    bool isDomain = false;
    std::int64_t seconds = 0;
    std::int64_t firstKey = 0;
    std::optional<std::int64_t> categoryKey;
    std::shared_ptr<const models::Category> category;
  };

  std::size_t _totalOf(std::string_view appName, std::string_view windowTitle);

  std::vector<Total> _totals;
  std::unordered_map<std::string, std::size_t> _byName[2];  // [isDomain]
  // A year holds many sessions of few windows: the domain is found once per application and title.
  std::unordered_map<std::string, std::size_t> _byWindow;
  std::string _windowKey;
};

}  // namespace tovra
