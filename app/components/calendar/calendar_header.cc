#include "app/components/calendar/calendar_header.h"

#include <algorithm>
#include <utility>

#include <glibmm/main.h>

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include "app/components/component_style.h"
#include "app/i18n/locale_settings.h"
#include "app/services/calendar/calendar_text.h"

namespace tovra {

namespace {

constexpr const char* kCss = R"css(
#calendar-header { padding: 16px 20px 12px 20px; }
#calendar-title-main { font-size: 24px; font-weight: bold; }
#calendar-title-second { font-size: 24px; font-weight: 300; color: @tovra_text_muted; }
#calendar-title-below { font-size: 13px; color: @tovra_text_muted; }
#calendar-events-offline { color: @tovra_text_muted; }
#calendar-view-switcher { background-color: alpha(@tovra_divider, 0.4); border-radius: 8px; padding: 2px; }
#calendar-view-switcher button {
  background-image: none; background-color: transparent; border: none; box-shadow: none;
  border-radius: 6px; padding: 4px 12px; min-height: 0; font-size: 13px; color: @tovra_text_muted;
}
#calendar-view-switcher button.current { background-color: @tovra_divider; color: @tovra_text; font-weight: 600; }
)css";

constexpr int kSpacing = 12;

constexpr CalendarViewMode kModes[] = {CalendarViewMode::day, CalendarViewMode::week, CalendarViewMode::month,
                                       CalendarViewMode::year};

Gtk::Button* iconButton(const char* name, const char* icon) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_valign(Gtk::ALIGN_CENTER);
  return button;
}

}  // namespace

CalendarHeader::CalendarHeader(CalendarHeaderActions actions)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), _actions(std::move(actions)) {
  installComponentStyle("calendar-header", kCss);
  set_name("calendar-header");
  _line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, kSpacing);
  _secondLine = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  _secondLine->set_margin_top(8);
  _secondLine->set_no_show_all(true);
  pack_start(*_line, Gtk::PACK_SHRINK);
  pack_start(*_secondLine, Gtk::PACK_SHRINK);
  const auto& texts = t().calendar;

  auto* titleBlock = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* titleLine = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  _main = Gtk::make_managed<Gtk::Label>();
  _main->set_name("calendar-title-main");
  _second = Gtk::make_managed<Gtk::Label>();
  _second->set_name("calendar-title-second");
  titleLine->pack_start(*_main, Gtk::PACK_SHRINK);
  titleLine->pack_start(*_second, Gtk::PACK_SHRINK);
  _below = Gtk::make_managed<Gtk::Label>();
  _below->set_name("calendar-title-below");
  _below->set_xalign(0);
  _below->set_no_show_all(true);
  titleBlock->pack_start(*titleLine, Gtk::PACK_SHRINK);
  titleBlock->pack_start(*_below, Gtk::PACK_SHRINK);
  titleBlock->set_valign(Gtk::ALIGN_CENTER);
  _title = titleBlock;
  _line->pack_start(*titleBlock, Gtk::PACK_EXPAND_WIDGET);

  _offline = Gtk::make_managed<Gtk::Image>();
  _offline->set_from_icon_name("network-offline-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  _offline->set_pixel_size(18);
  _offline->set_name("calendar-events-offline");
  _offline->set_tooltip_text(texts.events_offline);
  _offline->set_no_show_all(true);
  _line->pack_start(*_offline, Gtk::PACK_SHRINK);

  auto* controls = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  controls->set_valign(Gtk::ALIGN_CENTER);
  _refresh = iconButton("calendar-refresh-button", "view-refresh-symbolic");
  _refresh->set_tooltip_text(texts.refresh_tooltip);
  _refresh->set_no_show_all(true);
  _refresh->signal_clicked().connect([this] {
    if (_actions.onRefresh) _actions.onRefresh();
  });
  _spinner = Gtk::make_managed<Gtk::Spinner>();
  _spinner->set_name("calendar-refresh-spinner");
  _spinner->set_size_request(16, 16);
  _spinner->set_valign(Gtk::ALIGN_CENTER);
  _spinner->set_margin_start(8);
  _spinner->set_margin_end(8);
  _spinner->set_no_show_all(true);
  controls->pack_start(*_refresh, Gtk::PACK_SHRINK);
  controls->pack_start(*_spinner, Gtk::PACK_SHRINK);

  _switcher = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  _switcher->set_name("calendar-view-switcher");
  _switcher->set_valign(Gtk::ALIGN_CENTER);
  const std::string* labels[] = {&texts.view_day, &texts.view_week, &texts.view_month, &texts.view_year};
  const char* names[] = {"calendar-view-day", "calendar-view-week", "calendar-view-month", "calendar-view-year"};
  for (int i = 0; i < 4; ++i) {
    auto* segment = Gtk::make_managed<Gtk::Button>(*labels[i]);
    segment->set_name(names[i]);
    segment->signal_clicked().connect([this, mode = kModes[i]] {
      if (mode != _state.mode && _actions.onModeChanged) _actions.onModeChanged(mode);
    });
    _segments[i] = segment;
    _switcher->pack_start(*segment, Gtk::PACK_SHRINK);
  }
  controls->pack_start(*_switcher, Gtk::PACK_SHRINK);

  auto* previous = iconButton("calendar-previous-period", "go-previous-symbolic");
  previous->set_margin_start(12);
  previous->signal_clicked().connect([this] {
    if (_actions.onPrevious) _actions.onPrevious();
  });
  auto* today = Gtk::make_managed<Gtk::Button>(texts.today);
  today->set_name("calendar-today");
  today->set_relief(Gtk::RELIEF_NONE);
  today->set_valign(Gtk::ALIGN_CENTER);
  today->signal_clicked().connect([this] {
    if (_actions.onToday) _actions.onToday();
  });
  auto* next = iconButton("calendar-next-period", "go-next-symbolic");
  next->signal_clicked().connect([this] {
    if (_actions.onNext) _actions.onNext();
  });
  controls->pack_start(*previous, Gtk::PACK_SHRINK);
  controls->pack_start(*today, Gtk::PACK_SHRINK);
  controls->pack_start(*next, Gtk::PACK_SHRINK);
  _controls = controls;
  _line->pack_start(*controls, Gtk::PACK_SHRINK);
}

CalendarHeader::~CalendarHeader() { _relayout.disconnect(); }

// Narrower than one line when the controls may go below the title.
void CalendarHeader::get_preferred_width_vfunc(int& minimum, int& natural) const {
  Gtk::Box::get_preferred_width_vfunc(minimum, natural);
  if (_wrapped) return;
  int titleMin = 0, titleNat = 0, controlsMin = 0, controlsNat = 0;
  _title->get_preferred_width(titleMin, titleNat);
  _controls->get_preferred_width(controlsMin, controlsNat);
  minimum = std::max(0, minimum - std::min(titleMin, controlsMin) - kSpacing);
}

// The controls move below the title when one line cannot hold both, and back when it can.
void CalendarHeader::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  int minimum = 0, title = 0, offline = 0, controls = 0;
  _title->get_preferred_width(minimum, title);
  if (_offline->get_visible()) _offline->get_preferred_width(minimum, offline);
  _controls->get_preferred_width(minimum, controls);
  const int needed = title + controls + kSpacing + (offline > 0 ? offline + kSpacing : 0);
  const bool wrap = _line->get_allocated_width() < needed;
  if (wrap == _wrapped || _relayout.connected()) return;
  // Not while the toolkit allocates: moving a child asks for a new layout.
  _relayout = Glib::signal_idle().connect([this, wrap] {
    _wrapped = wrap;
    Gtk::Box& from = wrap ? *_line : *_secondLine;
    Gtk::Box& to = wrap ? *_secondLine : *_line;
    _controls->reference();  // the move must not destroy them
    from.remove(*_controls);
    if (wrap) {
      to.pack_end(*_controls, Gtk::PACK_SHRINK);
    } else {
      to.pack_start(*_controls, Gtk::PACK_SHRINK);
    }
    _controls->unreference();
    _secondLine->set_visible(wrap);
    return false;
  });
}

void CalendarHeader::update(const CalendarHeaderState& state) {
  _state = state;
  const auto title = calendar_text::calendarTitle(state.mode, state.selectedDay,
                                                  [](int week) { return t().calendar.week_label({.week = week}); });
  _main->set_text(title.main);
  _second->set_text(title.second);
  _second->set_visible(!title.second.empty());
  _below->set_text(title.below);
  _below->set_visible(!title.below.empty());
  _offline->set_visible(state.eventsOffline);
  _refresh->set_visible(!state.refreshing);
  _spinner->set_visible(state.refreshing);
  if (state.refreshing) {
    _spinner->start();
  } else {
    _spinner->stop();
  }
  for (int i = 0; i < 4; ++i) {
    auto style = _segments[i]->get_style_context();
    if (kModes[i] == state.mode) {
      style->add_class("current");
    } else {
      style->remove_class("current");
    }
  }
}

}  // namespace tovra
