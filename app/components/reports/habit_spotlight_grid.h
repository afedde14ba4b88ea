// HabitSpotlightGrid: the reports' two paged lists side by side, "Period Top Applications" and
// "Period Top Website Domains", five entries a page. New lists start again at page one.
//
// Widget names, with <kind> "apps" or "domains": "habit-<kind>-card", "habit-<kind>-row-<n>" (n from 0
// on the page) with its "habit-name", "habit-<kind>-empty", "habit-<kind>-previous", "habit-<kind>-next", "habit-<kind>-page".
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtkmm/box.h>

#include "app/providers/theme_state.h"
#include "app/services/reports/report_habits.h"

namespace tovra {

class DashboardCard;

class HabitSpotlightGrid : public Gtk::Box {
 public:
  static constexpr int kPerPage = 5;

  HabitSpotlightGrid();
  void update(const HabitLists& lists, bool isDark, DesktopThemePlatform look);
  int page(bool domains) const { return domains ? _domains.page : _apps.page; }

 private:
  struct List {
    const char* kind;
    const char* emptyText;
    DashboardCard* card = nullptr;
    Gtk::Box* rows = nullptr;
    std::vector<std::pair<std::string, std::int64_t>> entries;
    std::map<std::string, std::shared_ptr<const models::Category>> categories;
    int page = 0;
  };
  void _render(List* list);

  List _apps{"apps", "No application usage logged in this period"};
  List _domains{"domains", "No website usage logged in this period"};
};

}  // namespace tovra
