// CalendarHeader: the top bar of the calendar's middle column — the period's title (with the ISO week
// in day and week mode), an offline icon while calendar events cannot be read, and the controls:
// manual sync (a spinner while it runs), the view switcher, previous, Today and next, on the title's
// line or, when that is too narrow, on a second line. It changes nothing itself: every control calls
// its action.
//
// Widget names: "calendar-header", "calendar-title-main", "calendar-title-second", "calendar-title-below",
// "calendar-events-offline", "calendar-refresh-button", "calendar-refresh-spinner",
// "calendar-view-switcher" with its segments "calendar-view-day", "-week", "-month", "-year",
// "calendar-previous-period", "calendar-today", "calendar-next-period".
#pragma once

#include <functional>

#include <gtkmm/box.h>
#include <sigc++/connection.h>

#include "app/core/time/date_time.h"
#include "app/services/calendar/calendar_dates.h"

namespace Gtk {
class Button;
class Image;
class Label;
class Spinner;
}  // namespace Gtk

namespace tovra {

struct CalendarHeaderState {
  CalendarViewMode mode = CalendarViewMode::day;
  DateTime selectedDay;
  bool eventsOffline = false;
  bool refreshing = false;
};

struct CalendarHeaderActions {
  std::function<void()> onToday;
  std::function<void()> onPrevious;
  std::function<void()> onNext;
  std::function<void(CalendarViewMode)> onModeChanged;
  std::function<void()> onRefresh;
};

class CalendarHeader : public Gtk::Box {
 public:
  explicit CalendarHeader(CalendarHeaderActions actions);
  ~CalendarHeader() override;

  void update(const CalendarHeaderState& state);
  // The tour's anchor.
  Gtk::Widget& viewSwitcher() { return *_switcher; }
  // The controls stand on a second line (the header is too narrow for one).
  bool wrapped() const { return _wrapped; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;

 private:
  CalendarHeaderActions _actions;
  CalendarHeaderState _state;
  Gtk::Label* _main = nullptr;
  Gtk::Label* _second = nullptr;
  Gtk::Label* _below = nullptr;
  Gtk::Image* _offline = nullptr;
  Gtk::Button* _refresh = nullptr;
  Gtk::Spinner* _spinner = nullptr;
  Gtk::Box* _switcher = nullptr;
  Gtk::Button* _segments[4] = {};
  Gtk::Box* _line = nullptr;
  Gtk::Box* _secondLine = nullptr;
  Gtk::Widget* _title = nullptr;
  Gtk::Widget* _controls = nullptr;
  bool _wrapped = false;
  sigc::connection _relayout;
};

}  // namespace tovra
