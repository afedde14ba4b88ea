#include "app/components/reports/habit_spotlight_grid.h"

#include <algorithm>

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

#include "app/components/cairo_drawing.h"
#include "app/components/component_style.h"
#include "app/components/dashboard/dashboard_card.h"
#include "app/components/widget_disposal.h"
#include "app/services/dashboard/compact_duration.h"
#include "app/services/sessions/chart_data_helper.h"

namespace tovra {

namespace {

constexpr const char* kCss = R"css(
.habit-name { font-weight: bold; }
.habit-duration { color: @tovra_text_muted; font-size: 12px; }
.habit-empty { color: @tovra_text_muted; }
.habit-page { color: @tovra_text_muted; font-size: 12px; }
)css";

Gtk::DrawingArea* dot(std::uint32_t color) {
  auto* area = Gtk::make_managed<Gtk::DrawingArea>();
  area->set_size_request(8, 8);
  area->set_valign(Gtk::ALIGN_CENTER);
  area->signal_draw().connect([color](const Cairo::RefPtr<Cairo::Context>& cr) {
    cairo_drawing::setColor(cr->cobj(), color);
    cr->arc(4, 4, 4, 0, 6.2832);
    cr->fill();
    return true;
  });
  return area;
}

Gtk::DrawingArea* bar(std::uint32_t color, double share) {
  auto* area = Gtk::make_managed<Gtk::DrawingArea>();
  area->set_size_request(-1, 6);
  area->signal_draw().connect([area, color, share](const Cairo::RefPtr<Cairo::Context>& cr) {
    const double w = area->get_allocated_width();
    cairo_drawing::setColor(cr->cobj(), color, 0.15);
    cairo_drawing::roundedRect(cr->cobj(), 0, 0, w, 6, 3);
    cr->fill();
    cairo_drawing::setColor(cr->cobj(), color);
    cairo_drawing::roundedRect(cr->cobj(), 0, 0, std::max(6.0, w * share), 6, 3);
    cr->fill();
    return true;
  });
  return area;
}

}  // namespace

HabitSpotlightGrid::HabitSpotlightGrid() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 24) {
  installComponentStyle("habit-spotlight-grid", kCss);
  set_name("habit-spotlight-grid");
  set_homogeneous(true);
  for (List* list : {&_apps, &_domains}) {
    const std::string kind = list->kind;
    list->card = Gtk::make_managed<DashboardCard>("habit-" + kind + "-card",
                                                  list == &_apps ? "Period Top Applications" : "Period Top Website Domains");
    list->rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    list->card->body().pack_start(*list->rows, Gtk::PACK_SHRINK);
    pack_start(*list->card);
  }
}

void HabitSpotlightGrid::update(const HabitLists& lists, bool isDark, DesktopThemePlatform look) {
  for (List* list : {&_apps, &_domains}) {
    list->card->setLook(isDark, look);
    list->entries = list == &_apps ? lists.topApps : lists.topDomains;
    list->categories = list == &_apps ? lists.appCategories : lists.domainCategories;
    list->page = 0;
    _render(list);
  }
}

void HabitSpotlightGrid::_render(List* target) {
  List& list = *target;
  destroyChildren(*list.rows);
  const std::string kind = list.kind;
  if (list.entries.empty()) {
    auto* empty = Gtk::manage(new Gtk::Label(list.emptyText));
    empty->set_name("habit-" + kind + "-empty");
    empty->get_style_context()->add_class("habit-empty");
    empty->set_margin_top(16);
    empty->set_margin_bottom(16);
    list.rows->pack_start(*empty, Gtk::PACK_SHRINK);
    list.rows->show_all();
    return;
  }
  const int pages = (static_cast<int>(list.entries.size()) + kPerPage - 1) / kPerPage;
  const std::int64_t largest = std::max<std::int64_t>(1, list.entries.front().second);
  const int first = list.page * kPerPage;
  const int last = std::min<int>(first + kPerPage, list.entries.size());
  for (int i = first; i < last; ++i) {
    const auto& [name, seconds] = list.entries[i];
    auto it = list.categories.find(name);
    const std::uint32_t color = ChartDataHelper::getGroupColor(it == list.categories.end() ? nullptr : it->second.get());
    auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6));
    row->set_name("habit-" + kind + "-row-" + std::to_string(i - first));
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* label = Gtk::make_managed<Gtk::Label>(name);
    label->set_name("habit-name");
    label->get_style_context()->add_class("habit-name");
    label->set_xalign(0);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    auto* duration = Gtk::make_managed<Gtk::Label>(formatCompactDuration(seconds));
    duration->get_style_context()->add_class("habit-duration");
    line->pack_start(*dot(color), Gtk::PACK_SHRINK);
    line->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    line->pack_end(*duration, Gtk::PACK_SHRINK);
    row->pack_start(*line, Gtk::PACK_SHRINK);
    row->pack_start(*bar(color, static_cast<double>(seconds) / largest), Gtk::PACK_SHRINK);
    list.rows->pack_start(*row, Gtk::PACK_SHRINK);
  }
  if (pages >= 2) {
    auto* controls = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8));
    auto* previous = Gtk::make_managed<Gtk::Button>("Previous");
    previous->set_name("habit-" + kind + "-previous");
    previous->set_image_from_icon_name("go-previous-symbolic", Gtk::ICON_SIZE_BUTTON);
    previous->set_always_show_image(true);
    previous->set_relief(Gtk::RELIEF_NONE);
    previous->set_sensitive(list.page > 0);
    auto* page = Gtk::make_managed<Gtk::Label>("Page " + std::to_string(list.page + 1) + " of " + std::to_string(pages));
    page->set_name("habit-" + kind + "-page");
    page->get_style_context()->add_class("habit-page");
    auto* next = Gtk::make_managed<Gtk::Button>("Next");
    next->set_name("habit-" + kind + "-next");
    next->set_image_from_icon_name("go-next-symbolic", Gtk::ICON_SIZE_BUTTON);
    next->set_image_position(Gtk::POS_RIGHT);
    next->set_always_show_image(true);
    next->set_relief(Gtk::RELIEF_NONE);
    next->set_sensitive(list.page < pages - 1);
    previous->signal_clicked().connect([this, target] {
      target->page = std::max(0, target->page - 1);
      Glib::signal_idle().connect_once(sigc::bind(sigc::mem_fun(*this, &HabitSpotlightGrid::_render), target));
    });
    next->signal_clicked().connect([this, target, pages] {
      target->page = std::min(pages - 1, target->page + 1);
      Glib::signal_idle().connect_once(sigc::bind(sigc::mem_fun(*this, &HabitSpotlightGrid::_render), target));
    });
    controls->set_halign(Gtk::ALIGN_CENTER);
    controls->pack_start(*previous, Gtk::PACK_SHRINK);
    controls->pack_start(*page, Gtk::PACK_SHRINK);
    controls->pack_start(*next, Gtk::PACK_SHRINK);
    list.rows->pack_start(*controls, Gtk::PACK_SHRINK);
  }
  list.rows->show_all();
}

}  // namespace tovra
