#include "app/components/dashboard/daily_timeline_chart.h"

#include <algorithm>
#include <map>
#include <string>

#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/separator.h>

#include "app/components/cairo_drawing.h"
#include "app/components/component_style.h"
#include "app/components/dashboard/timeline_painter.h"
#include "app/components/widget_disposal.h"
#include "app/components/window_overlay.h"
#include "app/core/time/date_format.h"
#include "app/i18n/locale_settings.h"
#include "app/services/dashboard/compact_duration.h"
#include "app/services/dashboard/focus_band.h"
#include "app/services/dashboard/session_block_metrics.h"
#include "app/services/dashboard/timeline_geometry.h"

namespace tovra {

namespace {

// One notch of a wheel without smooth scrolling, in the deltas the zoom is tuned for.
constexpr double kWheelNotch = 50;

constexpr const char* kCss = R"css(
.timeline-title { font-weight: bold; font-size: 14px; }
.timeline-legend label { font-size: 11px; color: @tovra_text_muted; }
#timeline-chart-area { border-radius: 16px; }
#timeline-tooltip { border-radius: 12px; padding: 12px; background-color: rgba(255,255,255,0.92);
  border: 1px solid rgba(0,0,0,0.08); box-shadow: 0 4px 16px rgba(0,0,0,0.12); color: #202124; }
#timeline-tooltip.dark { background-color: rgba(30,30,34,0.92); border-color: rgba(255,255,255,0.10); color: #f1f1f1; }
#timeline-tooltip-task { color: #b388ff; font-weight: bold; }
.tooltip-range { font-weight: bold; font-size: 12px; }
.tooltip-apps { font-size: 11px; opacity: 0.75; }
.tooltip-figure-label { font-size: 10px; opacity: 0.7; }
.tooltip-figure-value { font-weight: bold; font-size: 12px; }
)css";

Gtk::Box* legendEntry(std::uint32_t color, const std::string& label) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 5);
  auto* dot = Gtk::make_managed<Gtk::Label>();
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%06x", color & 0xFFFFFF);
  dot->set_markup(std::string("<span foreground=\"") + hex + "\">●</span>");
  box->pack_start(*dot, Gtk::PACK_SHRINK);
  box->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
  return box;
}

// One figure of the tooltip: an icon, a tiny label and the bold value, which `value` points at.
Gtk::Box* tooltipMetric(const char* icon, const std::string& label, Gtk::Label*& value) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_MENU);
  image->set_valign(Gtk::ALIGN_START);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  auto* caption = Gtk::make_managed<Gtk::Label>(label);
  caption->set_xalign(0);
  caption->get_style_context()->add_class("tooltip-figure-label");
  auto* text = Gtk::make_managed<Gtk::Label>();
  value = text;
  text->set_xalign(0);
  text->get_style_context()->add_class("tooltip-figure-value");
  texts->pack_start(*caption, Gtk::PACK_SHRINK);
  texts->pack_start(*text, Gtk::PACK_SHRINK);
  box->pack_start(*image, Gtk::PACK_SHRINK);
  box->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  return box;
}

// The two applications with the most time in the block: "Code (25m), Firefox (5m)".
std::string topApps(const models::SessionBlock& block) {
  std::map<std::string, std::int64_t> totals;
  for (const auto& s : block.sessions()) totals[s.appName] += s.durationSeconds.value_or(0);
  std::vector<std::pair<std::string, std::int64_t>> sorted(totals.begin(), totals.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string text;
  for (std::size_t i = 0; i < sorted.size() && i < 2; ++i) {
    if (i) text += ", ";
    text += sorted[i].first + " (" + formatCompactDuration(sorted[i].second) + ")";
  }
  return text;
}

}  // namespace

DailyTimelineChart::DailyTimelineChart(OpenSession openSession)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), _openSession(std::move(openSession)) {
  installComponentStyle("daily-timeline-chart", kCss);
  set_name("daily-timeline-chart");
  const auto& texts = t().dashboard;

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  auto* title = Gtk::make_managed<Gtk::Label>(texts.interactive_timeline);
  title->get_style_context()->add_class("timeline-title");
  title->set_xalign(0);
  auto* legend = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  legend->get_style_context()->add_class("timeline-legend");
  legend->pack_start(*legendEntry(0xFF10AC84, texts.legend_focus), Gtk::PACK_SHRINK);
  legend->pack_start(*legendEntry(0xFF54A0FF, texts.legend_ops), Gtk::PACK_SHRINK);
  legend->pack_start(*legendEntry(0xFFFF4757, texts.legend_distract), Gtk::PACK_SHRINK);
  legend->pack_start(*legendEntry(TimelinePainter::kTaskColor, texts.legend_task), Gtk::PACK_SHRINK);
  header->pack_start(*title, Gtk::PACK_SHRINK);
  header->pack_end(*legend, Gtk::PACK_SHRINK);
  pack_start(*header, Gtk::PACK_SHRINK);

  _area = Gtk::make_managed<Gtk::DrawingArea>();
  _area->set_name("timeline-chart-area");
  _area->add_events(Gdk::POINTER_MOTION_MASK | Gdk::LEAVE_NOTIFY_MASK | Gdk::BUTTON_PRESS_MASK |
                    Gdk::BUTTON_RELEASE_MASK | Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
  _area->signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) {
    const double w = _area->get_allocated_width();
    const double h = _area->get_allocated_height();
    cairo_t* c = cr->cobj();
    cairo_drawing::roundedRect(c, 0, 0, w, h, 16);
    cairo_clip(c);
    cairo_drawing::setInk(c, _isDark, 0.02);
    cairo_paint(c);
    TimelinePainter painter{.sessions = &_sessions,
                            .isDark = _isDark,
                            .date = _date,
                            .hoveredBlock = _hoveredBlock ? &*_hoveredBlock : nullptr,
                            .taskBlocks = &_taskBlocks,
                            .categories = &_categories,
                            .viewport = _viewport};
    if (_isHovering) painter.hoverX = _hoverX;
    painter.paint(c, w, h);
    return true;
  });
  _area->signal_scroll_event().connect([this](GdkEventScroll* e) {
    double dx = 0;
    double dy = 0;
    switch (e->direction) {
      case GDK_SCROLL_SMOOTH:
        dx = e->delta_x * kWheelNotch;
        dy = e->delta_y * kWheelNotch;
        break;
      case GDK_SCROLL_UP: dy = -kWheelNotch; break;
      case GDK_SCROLL_DOWN: dy = kWheelNotch; break;
      case GDK_SCROLL_LEFT: dx = -kWheelNotch; break;
      case GDK_SCROLL_RIGHT: dx = kWheelNotch; break;
    }
    if (_width() <= 0) return false;
    handleScroll(e->x, dx, dy);
    return true;  // the chart's: the page behind it does not scroll
  });
  _area->signal_motion_notify_event().connect([this](GdkEventMotion* e) {
    handleHover(e->x);
    return false;
  });
  _area->signal_leave_notify_event().connect([this](GdkEventCrossing* e) {
    if (e->mode == GDK_CROSSING_NORMAL) handleExit();
    return false;
  });
  _area->signal_button_press_event().connect([this](GdkEventButton* e) {
    if (e->button == 1 && e->type == GDK_BUTTON_PRESS) _pressX = e->x;
    return false;
  });
  _area->signal_button_release_event().connect([this](GdkEventButton* e) {
    if (e->button != 1 || !_pressX) return false;
    const bool still = std::abs(*_pressX - e->x) < 8;
    _pressX.reset();
    if (still) handleTap(e->x);
    return false;
  });
  pack_start(*_area, Gtk::PACK_EXPAND_WIDGET);
}

DailyTimelineChart::~DailyTimelineChart() { _hideTooltip(); }

double DailyTimelineChart::_width() const { return _area->get_allocated_width(); }

void DailyTimelineChart::update(std::vector<models::AppSession> sessions, DateTime date, std::vector<models::Task> tasks,
                                CategoryMap categories, bool isDark) {
  _sessions = std::move(sessions);
  _date = date;
  _tasks = std::move(tasks);
  _categories = std::move(categories);
  _isDark = isDark;
  _regroup();
  _area->queue_draw();
  if (_tooltip) _showTooltip();
}

void DailyTimelineChart::_regroup() {
  _blocks = models::SessionBlock::groupWithTasks(_sessions, _tasks);
  _taskBlocks.clear();
  for (const auto& block : _blocks)
    if (block.task()) _taskBlocks.push_back(block);
}

void DailyTimelineChart::handleScroll(double x, double dx, double dy) {
  const auto next = timeline::scrolled(_viewport, x, _width(), dx, dy);
  if (!next) return;
  _viewport = *next;
  _hoveredBlock.reset();
  _hideTooltip();
  _area->queue_draw();
}

void DailyTimelineChart::handleHover(double x) {
  const double w = _width();
  if (x < 0 || x > w || w <= 0) {
    handleExit();
    return;
  }
  const std::optional<DateTime> at = timeline::pointerTime(_date, _viewport, x, w);
  const auto hit = at ? timeline::hoveredBlockAt(_blocks, *at, timeline::snapMarginSeconds(_viewport)) : std::nullopt;
  _isHovering = true;
  _hoverX = x;
  if (hit) {
    _hoveredBlock = _blocks[*hit];
  } else {
    _hoveredBlock.reset();
  }
  _area->queue_draw();
  if (_hoveredBlock) {
    _showTooltip();
  } else {
    _hideTooltip();
  }
}

void DailyTimelineChart::handleExit() {
  _hideTooltip();
  _isHovering = false;
  _hoveredBlock.reset();
  _area->queue_draw();
}

void DailyTimelineChart::handleTap(double x) {
  const double w = _width();
  if (x < 0 || x > w || w <= 0) return;
  const std::optional<DateTime> at = timeline::pointerTime(_date, _viewport, x, w);
  if (!at) return;
  const auto hit = timeline::tappedSessionAt(_sessions, *at, timeline::snapMarginSeconds(_viewport));
  if (hit && _openSession) _openSession(_sessions[*hit]);
}

void DailyTimelineChart::_hideTooltip() {
  if (!_tooltip) return;
  Gtk::Widget* tooltip = _tooltip;
  _tooltip = nullptr;
  _tooltipParts = {};
  destroyWidget(*tooltip);
}

// The tooltip's fixed frame; _showTooltip fills it for the hovered block.
void DailyTimelineChart::_buildTooltip(Gtk::Overlay& overlay) {
  const auto& texts = t().dashboard;
  auto* tip = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  tip->set_name("timeline-tooltip");
  tip->set_size_request(static_cast<int>(timeline::kTooltipWidth), -1);
  tip->set_halign(Gtk::ALIGN_START);
  tip->set_valign(Gtk::ALIGN_START);

  auto* task = Gtk::make_managed<Gtk::Label>();
  task->set_name("timeline-tooltip-task");
  task->set_xalign(0);
  task->set_ellipsize(Pango::ELLIPSIZE_END);
  task->set_no_show_all(true);
  tip->pack_start(*task, Gtk::PACK_SHRINK);
  auto* range = Gtk::make_managed<Gtk::Label>();
  range->set_xalign(0);
  range->get_style_context()->add_class("tooltip-range");
  tip->pack_start(*range, Gtk::PACK_SHRINK);
  auto* apps = Gtk::make_managed<Gtk::Label>();
  apps->set_xalign(0);
  apps->set_line_wrap(true);
  apps->set_lines(2);
  apps->set_ellipsize(Pango::ELLIPSIZE_END);
  apps->set_max_width_chars(30);
  apps->get_style_context()->add_class("tooltip-apps");
  apps->set_no_show_all(true);
  tip->pack_start(*apps, Gtk::PACK_SHRINK);
  tip->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);

  Gtk::Label** figure = _tooltipParts.figures;
  auto* grid = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  auto row = [&](Gtk::Box* left, Gtk::Box* right) {
    auto* r = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    r->set_homogeneous(true);
    r->pack_start(*left);
    r->pack_start(*right);
    grid->pack_start(*r, Gtk::PACK_SHRINK);
  };
  row(tooltipMetric("alarm-symbolic", texts.timeline_block_active_duration, figure[0]),
      tooltipMetric("starred-symbolic", texts.timeline_block_focus_score, figure[1]));
  row(tooltipMetric("emblem-ok-symbolic", texts.timeline_block_focus_duration, figure[2]),
      tooltipMetric("media-playlist-shuffle-symbolic", texts.timeline_block_switches, figure[3]));
  tip->pack_start(*grid, Gtk::PACK_SHRINK);

  overlay.add_overlay(*tip);
  overlay.set_overlay_pass_through(*tip, true);
  tip->show_all();
  _tooltip = tip;
  _tooltipParts.task = task;
  _tooltipParts.range = range;
  _tooltipParts.apps = apps;
}

void DailyTimelineChart::_showTooltip() {
  if (!_hoveredBlock || !get_mapped()) return;
  Gtk::Overlay* overlay = windowOverlayOf(*this);
  if (!overlay) return;
  if (_tooltip && _tooltip->get_parent() != overlay) _hideTooltip();
  if (!_tooltip) _buildTooltip(*overlay);
  const models::SessionBlock& block = *_hoveredBlock;
  TooltipParts& parts = _tooltipParts;

  auto style = _tooltip->get_style_context();
  if (_isDark) style->add_class("dark");
  else style->remove_class("dark");
  parts.task->set_visible(block.task().has_value());
  if (block.task()) parts.task->set_text(block.task()->title);
  const DateFormat hm("h:mm a");
  parts.range->set_text(hm.format(block.start()) + " - " + hm.format(block.end()));
  parts.apps->set_visible(!block.sessions().empty());
  if (!block.sessions().empty()) parts.apps->set_text(topApps(block));
  const TodayMetrics metrics = metricsWith(block, &_categories);
  parts.figures[0]->set_text(formatCompactDuration(block.totalDurationSeconds()));
  parts.figures[1]->set_text(std::to_string(focusScoreWhole(metrics.score)) + "/100");
  parts.figures[2]->set_text(formatCompactDuration(metrics.focusSeconds));
  parts.figures[3]->set_text(std::to_string(metrics.switches));

  // Below the chart area's bottom-left corner, 4 down, centred on the pointer within the edges.
  int ax = 0;
  int ay = 0;
  _area->translate_coordinates(*overlay, 0, 0, ax, ay);
  _tooltip->set_margin_start(ax + static_cast<int>(timeline::tooltipLeft(_hoverX, _width())));
  _tooltip->set_margin_top(ay + _area->get_allocated_height() + 4);
}

}  // namespace tovra
