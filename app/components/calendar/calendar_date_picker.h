// The calendar's date-picker dialog: a month calendar held within a range of dates, confirmed or
// dismissed. Modal over the anchor's window; it answers through a callback and never blocks the loop.
//
// Widget names: "date-picker-dialog", "date-picker-calendar", "date-picker-ok", "date-picker-cancel".
#pragma once

#include <functional>

#include "app/core/time/date_time.h"

namespace Gtk {
class Widget;
}

namespace tovra {

// `onConfirm` runs with the chosen year, month (1-12) and day when the user confirms; a date outside
// first..last is held at the nearer end. Returns the dialog (owned by itself).
Gtk::Widget* openDatePicker(Gtk::Widget& anchor, const DateTime& initial, const DateTime& first, const DateTime& last,
                            std::function<void(int year, int month, int day)> onConfirm);

}  // namespace tovra
