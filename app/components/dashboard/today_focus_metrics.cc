#include "app/components/dashboard/today_focus_metrics.h"

#include <gtkmm/image.h>

#include "app/components/component_style.h"
#include "app/components/dashboard/focus_ring_painter.h"
#include "app/i18n/locale_settings.h"
#include "app/services/dashboard/compact_duration.h"
#include "app/services/dashboard/focus_band.h"

namespace tovra {

namespace {

constexpr const char* kCss = R"css(
.focus-band { color: #10ac84; font-weight: bold; font-size: 12px; }
.focus-metric-icon { background-color: alpha(#10ac84, 0.12); color: #10ac84; border-radius: 8px; padding: 7px; }
.focus-metric-label { color: @tovra_text_muted; font-size: 11px; }
.focus-metric-value { font-weight: bold; font-size: 14px; }
)css";

}  // namespace

TodayFocusMetrics::TodayFocusMetrics() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 28) {
  installComponentStyle("today-focus-metrics", kCss);
  set_name("today-focus-metrics");
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);

  auto* left = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  left->set_valign(Gtk::ALIGN_CENTER);
  _ring = Gtk::make_managed<Gtk::DrawingArea>();
  _ring->set_name("focus-ring");
  _ring->set_size_request(90, 90);
  _ring->set_halign(Gtk::ALIGN_CENTER);
  _ring->signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) {
    FocusRingPainter{_metrics.score, _isDark}.paint(cr->cobj(), 90);
    return true;
  });
  _band = Gtk::make_managed<Gtk::Label>();
  _band->set_name("focus-band");
  _band->get_style_context()->add_class("focus-band");
  // The whole band ("Building Momentum"), on two lines where the card is narrow; never cut.
  _band->set_line_wrap(true);
  _band->set_justify(Gtk::JUSTIFY_CENTER);
  _band->set_size_request(90, -1);
  left->pack_start(*_ring, Gtk::PACK_SHRINK);
  left->pack_start(*_band, Gtk::PACK_SHRINK);
  pack_start(*left, Gtk::PACK_SHRINK);

  auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  rows->set_valign(Gtk::ALIGN_CENTER);
  _score = _addRow(*rows, "starred-symbolic", "Focus Score", "focus-metric-score");
  _focus = _addRow(*rows, "alarm-symbolic", "Focus Duration", "focus-metric-focus");
  _total = _addRow(*rows, "document-open-recent-symbolic", t().dashboard.total_time_logged, "focus-metric-total");
  _switches = _addRow(*rows, "media-playlist-shuffle-symbolic", "Context Switches", "focus-metric-switches");
  pack_start(*rows, Gtk::PACK_EXPAND_WIDGET);
  update({}, false);
}

Gtk::Label* TodayFocusMetrics::_addRow(Gtk::Box& rows, const char* icon, const std::string& label, const char* name) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_MENU);
  image->get_style_context()->add_class("focus-metric-icon");
  image->set_valign(Gtk::ALIGN_CENTER);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 1);
  auto* caption = Gtk::make_managed<Gtk::Label>(label);
  caption->set_xalign(0);
  caption->set_ellipsize(Pango::ELLIPSIZE_END);
  caption->get_style_context()->add_class("focus-metric-label");
  auto* value = Gtk::make_managed<Gtk::Label>();
  value->set_name(name);
  value->set_xalign(0);
  value->set_ellipsize(Pango::ELLIPSIZE_END);
  value->get_style_context()->add_class("focus-metric-value");
  texts->pack_start(*caption, Gtk::PACK_SHRINK);
  texts->pack_start(*value, Gtk::PACK_SHRINK);
  row->pack_start(*image, Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  rows.pack_start(*row, Gtk::PACK_SHRINK);
  return value;
}

void TodayFocusMetrics::update(const TodayMetrics& metrics, bool isDark) {
  _metrics = metrics;
  _isDark = isDark;
  _band->set_text(std::string(focusBandLabel(metrics.score)));
  _score->set_text(std::to_string(focusScoreWhole(metrics.score)) + " / 100");
  _focus->set_text(formatCompactDuration(metrics.focusSeconds));
  _total->set_text(formatCompactDuration(metrics.totalSeconds));
  _switches->set_text(std::to_string(metrics.switches));
  _ring->queue_draw();
}

}  // namespace tovra
