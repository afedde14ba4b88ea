#include "app/components/reports/reports_insights_panel.h"

#include <cstdio>

#include <glibmm/main.h>
#include <gtkmm/image.h>

#include "app/components/component_style.h"
#include "app/services/reports/report_chart_scale.h"

namespace tovra {

namespace {

constexpr const char* kCss = R"css(
#reports-insights-panel { background-color: @tovra_surface; border: 1px solid @tovra_divider; border-radius: 12px;
  padding: 20px; }
.reports-panel-title { font-weight: bold; font-size: 15px; }
.insight-card { background-color: alpha(@tovra_text, 0.03); border: 1px solid @tovra_divider; border-radius: 10px;
  padding: 12px 12px; }
.insight-title { font-size: 11px; font-weight: bold; color: @tovra_text_muted; }
.insight-value { font-size: 16px; font-weight: 900; }
.insight-suffix { font-size: 11px; color: @tovra_text_muted; }
#insight-icon-0 { color: #10ac84; } #insight-icon-1 { color: #54a0ff; } #insight-icon-2 { color: #8395a7; }
#insight-icon-3 { color: #ff4757; } #insight-icon-4 { color: #ffa502; } #insight-icon-5 { color: #e040fb; }
)css";

struct CardInfo {
  const char* title;
  const char* suffix;
  const char* icon;
};
constexpr CardInfo kInfo[ReportsInsightsPanel::kCards] = {
    {"Average Focus Score", "/ 100", "starred-symbolic"},
    {"Total Focus Duration", "", "alarm-symbolic"},
    {"Total Logged Time", "", "document-open-recent-symbolic"},
    {"Context Switches", " / hr", "media-playlist-shuffle-symbolic"},
    {"Meeting Load Ratio", " of active", "system-users-symbolic"},
    {"Peak Focus Hour", "", "weather-storm-symbolic"},
};

std::string fixed(double v, int decimals) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

}  // namespace

ReportsInsightsPanel::ReportsInsightsPanel() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16) {
  installComponentStyle("reports-insights-panel", kCss);
  set_name("reports-insights-panel");
  auto* title = Gtk::make_managed<Gtk::Label>("Focus Performance Insights");
  title->get_style_context()->add_class("reports-panel-title");
  title->set_xalign(0);
  pack_start(*title, Gtk::PACK_SHRINK);
  _grid = Gtk::make_managed<Gtk::Grid>();
  _grid->set_row_spacing(16);
  _grid->set_column_spacing(16);
  _grid->set_column_homogeneous(true);
  _grid->set_row_homogeneous(true);
  pack_start(*_grid, Gtk::PACK_SHRINK);

  for (int i = 0; i < kCards; ++i) {
    const std::string n = std::to_string(i);
    auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    card->set_name("insight-card-" + n);
    card->get_style_context()->add_class("insight-card");
    auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    auto* heading = Gtk::make_managed<Gtk::Label>(kInfo[i].title);
    heading->get_style_context()->add_class("insight-title");
    heading->set_xalign(0);
    heading->set_ellipsize(Pango::ELLIPSIZE_END);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(kInfo[i].icon, Gtk::ICON_SIZE_MENU);
    icon->set_name("insight-icon-" + n);
    top->pack_start(*heading, Gtk::PACK_EXPAND_WIDGET);
    top->pack_end(*icon, Gtk::PACK_SHRINK);
    auto* bottom = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    _values[i] = Gtk::make_managed<Gtk::Label>();
    _values[i]->set_name("insight-value-" + n);
    _values[i]->get_style_context()->add_class("insight-value");
    _values[i]->set_ellipsize(Pango::ELLIPSIZE_END);
    _values[i]->set_xalign(0);
    _values[i]->set_valign(Gtk::ALIGN_BASELINE);
    bottom->pack_start(*_values[i], Gtk::PACK_SHRINK);
    if (*kInfo[i].suffix) {
      auto* suffix = Gtk::make_managed<Gtk::Label>(kInfo[i].suffix);
      suffix->set_name("insight-suffix-" + n);
      suffix->get_style_context()->add_class("insight-suffix");
      suffix->set_valign(Gtk::ALIGN_BASELINE);
      suffix->set_ellipsize(Pango::ELLIPSIZE_END);  // so that narrow widths can take two columns
      bottom->pack_start(*suffix, Gtk::PACK_SHRINK);
    }
    card->pack_start(*top, Gtk::PACK_SHRINK);
    card->pack_start(*bottom, Gtk::PACK_SHRINK);
    _cards[i] = card;
  }
  _layout(kCards);
}

int ReportsInsightsPanel::columnsFor(int width) {
  if (width >= 850) return kCards;
  if (width >= 550) return 3;
  return 2;
}

void ReportsInsightsPanel::_layout(int columns) {
  if (columns == _columns) return;
  _columns = columns;
  for (Gtk::Widget* card : _cards)
    if (card->get_parent()) _grid->remove(*card);
  for (int i = 0; i < kCards; ++i) _grid->attach(*_cards[i], i % columns, i / columns);
  _grid->show_all();
}

void ReportsInsightsPanel::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const int columns = columnsFor(allocation.get_width());
  if (columns == _columns) return;
  // Not inside the allocation itself: the new layout asks for a new size.
  Glib::signal_idle().connect_once(sigc::bind(sigc::mem_fun(*this, &ReportsInsightsPanel::_layout), columns));  // gone with the panel
}

void ReportsInsightsPanel::update(const InsightValues& v) {
  using report_chart_scale::formatHours;
  const std::string texts[kCards] = {fixed(v.averageScore, 1), formatHours(v.focusHours), formatHours(v.totalHours),
                                     fixed(v.switchesPerHour, 1), fixed(v.meetingLoad, 0) + "%", v.peakFocusHour};
  for (int i = 0; i < kCards; ++i) _values[i]->set_text(texts[i]);
}

}  // namespace tovra
