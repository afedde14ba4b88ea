// CalendarAllDayStrip: the row above the time grid with the label "all-day" and a chip per all-day
// event of the day (the screen hands it none in week mode). Chips are not interactive.
//
// Widget names: "calendar-all-day-strip", chips "all-day-event-<id>".
#pragma once

#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/flowbox.h>

#include "app/models/external_calendar_event.h"

namespace tovra {

class CalendarAllDayStrip : public Gtk::Box {
 public:
  CalendarAllDayStrip();
  void update(const std::vector<models::ExternalCalendarEvent>& events);

 private:
  Gtk::FlowBox _chips;
};

}  // namespace tovra
