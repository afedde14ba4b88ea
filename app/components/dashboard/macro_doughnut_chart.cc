#include "app/components/dashboard/macro_doughnut_chart.h"

#include <cmath>
#include <cstdio>

#include <gdkmm/frameclock.h>
#include <glibmm/main.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/grid.h>
#include <gtkmm/separator.h>

#include "app/components/component_style.h"
#include "app/components/widget_disposal.h"
#include "app/i18n/locale_settings.h"
#include "app/services/categories/colour_text.h"
#include "app/services/dashboard/compact_duration.h"
#include "app/services/sessions/chart_data_helper.h"

namespace tovra {

namespace {

constexpr double kAnimationMicros = 150'000;

constexpr const char* kCss = R"css(
.doughnut-empty { color: @tovra_text_muted; }
.doughnut-legend-row { border-radius: 8px; padding: 6px 8px; }
.doughnut-legend-row label { color: @tovra_text_muted; }
.doughnut-legend-row.selected label { color: @tovra_text; font-weight: 600; }
.doughnut-breakdown-heading { font-size: 10px; font-weight: 900; letter-spacing: 1.5px; color: @tovra_text_muted; }
.doughnut-breakdown-row label { font-size: 12px; }
.doughnut-breakdown-row .figure { color: @tovra_text_muted; }
)css";

std::string hexRgb(std::uint32_t argb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", argb & 0xFFFFFF);
  return text;
}

std::string percentText(double percent, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f%%", decimals, percent);
  return text;
}

const std::string& groupName(const std::string& key) {
  const auto& texts = t().dashboard;
  if (key == ChartDataHelper::kDeepWork) return texts.group_deep_work;
  if (key == ChartDataHelper::kOperations) return texts.group_operations;
  if (key == ChartDataHelper::kPersonal) return texts.group_personal;
  return texts.group_misc;
}

Gtk::Label* dot(std::uint32_t argb) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_markup("<span foreground=\"" + hexRgb(argb) + "\">●</span>");
  return label;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

MacroDoughnutChart::MacroDoughnutChart() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  installComponentStyle("macro-doughnut-chart", kCss);
  set_name("macro-doughnut-chart");
  _empty = Gtk::make_managed<Gtk::Label>(t().dashboard.no_active_usage);
  _empty->set_name("macro-doughnut-empty");
  _empty->get_style_context()->add_class("doughnut-empty");
  _empty->set_size_request(-1, 200);
  pack_start(*_empty, Gtk::PACK_SHRINK);

  _content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* grid = Gtk::make_managed<Gtk::Grid>();
  grid->set_column_homogeneous(true);
  _doughnut = Gtk::make_managed<Gtk::DrawingArea>();
  _doughnut->set_name("macro-doughnut");
  _doughnut->set_size_request(140, 140);
  _doughnut->add_events(Gdk::POINTER_MOTION_MASK | Gdk::BUTTON_PRESS_MASK);
  _doughnut->signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) {
    _frame().paint(cr->cobj(), _doughnut->get_allocated_width(), _doughnut->get_allocated_height());
    return true;
  });
  _doughnut->signal_motion_notify_event().connect([this](GdkEventMotion* e) {
    touchAt(e->x, e->y);
    return false;
  });
  _doughnut->signal_button_press_event().connect([this](GdkEventButton* e) {
    touchAt(e->x, e->y);
    return false;
  });
  _legend = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  _legend->set_valign(Gtk::ALIGN_CENTER);
  _legend->set_margin_start(20);
  grid->attach(*_doughnut, 0, 0, 4, 1);
  grid->attach(*_legend, 4, 0, 6, 1);
  _content->pack_start(*grid, Gtk::PACK_SHRINK);
  _content->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
  _breakdown = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  _content->pack_start(*_breakdown, Gtk::PACK_SHRINK);
  pack_start(*_content, Gtk::PACK_SHRINK);
  // Which of the two shows is the data's choice, not a parent's show_all.
  _empty->set_no_show_all(true);
  _content->set_no_show_all(true);
}

void MacroDoughnutChart::update(const std::vector<models::AppSession>& sessions, const CategoryMap& categories,
                                bool isDark) {
  _distribution = MacroDistribution::of(sessions, &categories);
  _isDark = isDark;
  _rebuild();
}

void MacroDoughnutChart::touchAt(double x, double y) {
  const int under = _target.sectionAt(x, y, _doughnut->get_allocated_width(), _doughnut->get_allocated_height());
  if (under != _touchedIndex) _select(under);
}

void MacroDoughnutChart::_select(int index) {
  _touchedIndex = index;
  _rebuild();
}

DoughnutPainter MacroDoughnutChart::_frame() const {
  if (_progress >= 1) return _target;
  DoughnutPainter frame = _target;
  for (std::size_t i = 0; i < frame.sections.size(); ++i) {
    DoughnutSection& s = frame.sections[i];
    DoughnutSection start{.value = 0, .ringWidth = s.ringWidth, .labelSizePx = s.labelSizePx};
    for (std::size_t j = 0; j < _fromKeys.size(); ++j)
      if (_fromKeys[j] == _targetKeys[i]) start = _from.sections[j];
    s.value = lerp(start.value, s.value, _progress);
    s.ringWidth = lerp(start.ringWidth, s.ringWidth, _progress);
    s.labelSizePx = lerp(start.labelSizePx, s.labelSizePx, _progress);
  }
  return frame;
}

void MacroDoughnutChart::_retarget() {
  DoughnutPainter next;
  std::vector<std::string> keys;
  const int selected = _distribution.selectedIndex(_touchedIndex);
  for (std::size_t i = 0; i < _distribution.groups.size(); ++i) {
    const GroupShare& g = _distribution.groups[i];
    const bool isSelected = static_cast<int>(i) == selected;
    next.sections.push_back({.value = g.percent,
                             .color = g.color,
                             .ringWidth = isSelected ? 34.0 : 25.0,
                             .labelSizePx = isSelected ? 14.0 : 10.0,
                             .label = MacroDistribution::showsLabel(g.percent) ? percentText(g.percent, 0) : ""});
    keys.push_back(g.group);
  }
  const bool same = keys == _targetKeys && [&] {
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (next.sections[i].value != _target.sections[i].value || next.sections[i].ringWidth != _target.sections[i].ringWidth)
        return false;
    return true;
  }();
  if (same) return;
  _from = _frame();
  _fromKeys = _targetKeys;
  _target = std::move(next);
  _targetKeys = std::move(keys);
  _progress = 0;
  _animationStart = 0;
  if (_tick) _doughnut->remove_tick_callback(_tick);
  _tick = _doughnut->add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>& clock) {
    const std::int64_t now = clock->get_frame_time();
    if (_animationStart == 0) _animationStart = now;
    _progress = std::min(1.0, (now - _animationStart) / kAnimationMicros);
    _doughnut->queue_draw();
    if (_progress < 1) return true;
    _tick = 0;
    return false;
  });
}

void MacroDoughnutChart::_rebuild() {
  const bool empty = _distribution.totalSeconds == 0;
  _empty->set_visible(empty);
  _content->set_visible(!empty);
  for (Gtk::Widget* child : _content->get_children()) child->show_all();
  destroyChildren(*_legend);
  destroyChildren(*_breakdown);
  _retarget();
  if (empty) return;

  const int selected = _distribution.selectedIndex(_touchedIndex);
  for (std::size_t i = 0; i < _distribution.groups.size(); ++i) {
    const GroupShare& g = _distribution.groups[i];
    auto* box = Gtk::make_managed<Gtk::EventBox>();
    box->set_name("doughnut-legend-" + std::to_string(i));
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->get_style_context()->add_class("doughnut-legend-row");
    if (static_cast<int>(i) == selected) {
      row->get_style_context()->add_class("selected");
      auto css = Gtk::CssProvider::create();
      char rule[96];
      std::snprintf(rule, sizeof rule, "box { background-color: alpha(%s, 0.10); }", hexRgb(g.color).c_str());
      css->load_from_data(rule);
      row->get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    auto* name = Gtk::make_managed<Gtk::Label>(groupName(g.group) + " (" + formatCompactDuration(g.seconds) + ")");
    name->set_xalign(0);
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    auto* percent = Gtk::make_managed<Gtk::Label>(percentText(g.percent, 0));
    row->pack_start(*dot(g.color), Gtk::PACK_SHRINK);
    row->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
    row->pack_end(*percent, Gtk::PACK_SHRINK);
    box->add(*row);
    box->signal_button_press_event().connect([this, i](GdkEventButton*) {
      // Not from inside the row's own handler: the rebuild replaces the row.
      Glib::signal_idle().connect_once(sigc::bind(sigc::mem_fun(*this, &MacroDoughnutChart::_select), static_cast<int>(i)));
      return true;
    });
    _legend->pack_start(*box, Gtk::PACK_SHRINK);
  }

  const GroupShare& group = _distribution.groups[selected];
  auto* heading = Gtk::make_managed<Gtk::Label>(t().dashboard.breakdown({.group = groupName(group.group)}));
  heading->set_name("doughnut-breakdown-heading");
  heading->set_xalign(0);
  heading->get_style_context()->add_class("doughnut-breakdown-heading");
  _breakdown->pack_start(*heading, Gtk::PACK_SHRINK);
  for (const CategoryShare& c : group.breakdown) {
    if (c.seconds <= 0) continue;
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->get_style_context()->add_class("doughnut-breakdown-row");
    auto* name = Gtk::make_managed<Gtk::Label>(c.category.displayName);
    name->set_xalign(0);
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    auto* figure = Gtk::make_managed<Gtk::Label>(formatCompactDuration(c.seconds) + " (" + percentText(c.percentOfDay, 1) + ")");
    figure->get_style_context()->add_class("figure");
    row->pack_start(*dot(parseColourText(c.category.colorHex).value_or(kUnparsedColour)), Gtk::PACK_SHRINK);
    row->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
    row->pack_end(*figure, Gtk::PACK_SHRINK);
    _breakdown->pack_start(*row, Gtk::PACK_SHRINK);
  }
  _legend->show_all();
  _breakdown->show_all();
}

}  // namespace tovra
