#include "app/components/dashboard/top_activities_list.h"

#include <algorithm>
#include <cmath>

#include <gdkmm/frameclock.h>
#include <gtkmm/drawingarea.h>

#include "app/components/cairo_drawing.h"
#include "app/components/component_style.h"
#include "app/components/widget_disposal.h"
#include "app/i18n/locale_settings.h"
#include "app/services/dashboard/compact_duration.h"

namespace tovra {

namespace {

constexpr double kBarMicros = 800'000;

constexpr const char* kCss = R"css(
.top-activities-empty { color: @tovra_text_muted; padding: 24px 0; }
.top-activity-key { font-weight: bold; font-size: 13px; }
.top-activity-total { color: @tovra_text_muted; font-size: 12px; }
)css";

double easeOut(double t) { return 1 - std::pow(1 - t, 3); }

}  // namespace

TopActivitiesList::TopActivitiesList(TopActivitiesType type)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      _type(type),
      _prefix(type == TopActivitiesType::apps ? "top-apps" : "top-websites") {
  installComponentStyle("top-activities-list", kCss);
  set_name(_prefix + "-list");
  _empty = Gtk::make_managed<Gtk::Label>(type == TopActivitiesType::apps ? t().dashboard.no_apps_logged
                                                                          : t().dashboard.no_websites_logged);
  _empty->set_name(_prefix + "-empty");
  _empty->get_style_context()->add_class("top-activities-empty");
  _list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  pack_start(*_empty, Gtk::PACK_SHRINK);
  pack_start(*_list, Gtk::PACK_SHRINK);
}

double TopActivitiesList::barLength(const std::string& key) const {
  auto it = _bars.find(key);
  return it == _bars.end() ? 0 : it->second.drawn;
}

void TopActivitiesList::update(const std::vector<models::AppSession>& sessions, const CategoryMap& categories) {
  _rows = topActivities(sessions, _type, &categories);
  destroyChildren(*_list);
  _empty->set_visible(_rows.empty());
  _empty->set_no_show_all(true);

  std::map<std::string, Bar> bars;
  for (std::size_t i = 0; i < _rows.size(); ++i) {
    const TopActivity& row = _rows[i];
    Bar bar;
    if (auto old = _bars.find(row.key); old != _bars.end()) bar = old->second;
    if (bar.to != row.fraction) {
      bar.from = bar.drawn;
      bar.to = row.fraction;
      bar.start = 0;
    }
    bars[row.key] = bar;

    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    box->set_name(_prefix + "-row-" + std::to_string(i));
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    auto* glow = Gtk::make_managed<Gtk::DrawingArea>();
    glow->set_size_request(14, 14);
    glow->set_valign(Gtk::ALIGN_CENTER);
    const std::uint32_t color = row.color;
    glow->signal_draw().connect([color](const Cairo::RefPtr<Cairo::Context>& cr) {
      cairo_drawing::setColor(cr->cobj(), color, 0.25);
      cr->arc(7, 7, 7, 0, 2 * M_PI);
      cr->fill();
      cairo_drawing::setColor(cr->cobj(), color);
      cr->arc(7, 7, 4, 0, 2 * M_PI);
      cr->fill();
      return true;
    });
    auto* key = Gtk::make_managed<Gtk::Label>(row.key);
    key->set_xalign(0);
    key->set_ellipsize(Pango::ELLIPSIZE_END);
    key->get_style_context()->add_class("top-activity-key");
    auto* total = Gtk::make_managed<Gtk::Label>(formatCompactDuration(row.seconds));
    total->get_style_context()->add_class("top-activity-total");
    line->pack_start(*glow, Gtk::PACK_SHRINK);
    line->pack_start(*key, Gtk::PACK_EXPAND_WIDGET);
    line->pack_end(*total, Gtk::PACK_SHRINK);

    auto* barArea = Gtk::make_managed<Gtk::DrawingArea>();
    barArea->set_size_request(-1, 6);
    const std::string k = row.key;
    barArea->signal_draw().connect([this, barArea, k, color](const Cairo::RefPtr<Cairo::Context>& cr) {
      const double w = barArea->get_allocated_width();
      cairo_drawing::setColor(cr->cobj(), color, 0.12);
      cairo_drawing::roundedRect(cr->cobj(), 0, 0, w, 6, 3);
      cr->fill();
      const double length = barLength(k) * w;
      if (length > 0) {
        cairo_drawing::setColor(cr->cobj(), color);
        cairo_drawing::roundedRect(cr->cobj(), 0, 0, length, 6, 3);
        cr->fill();
      }
      return true;
    });
    box->pack_start(*line, Gtk::PACK_SHRINK);
    box->pack_start(*barArea, Gtk::PACK_SHRINK);
    _list->pack_start(*box, Gtk::PACK_SHRINK);
  }
  _bars = std::move(bars);
  _list->show_all();
  if (!_tick) _tick = add_tick_callback(sigc::mem_fun(*this, &TopActivitiesList::_onTick));
}

bool TopActivitiesList::_onTick(const Glib::RefPtr<Gdk::FrameClock>& clock) {
  const std::int64_t now = clock->get_frame_time();
  bool running = false;
  for (auto& [key, bar] : _bars) {
    if (bar.start == 0) bar.start = now;
    const double t = std::min(1.0, (now - bar.start) / kBarMicros);
    bar.drawn = bar.from + (bar.to - bar.from) * easeOut(t);
    running = running || t < 1;
  }
  _list->queue_draw();
  if (running) return true;
  _tick = 0;
  return false;
}

}  // namespace tovra
