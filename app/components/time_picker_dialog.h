// The time-picker dialog: hour and minute of a time of day, confirmed or dismissed. Modal over the
// anchor's window; it answers through a callback and never blocks the loop.
//
// Widget names: "time-picker-dialog", "time-picker-hour", "time-picker-minute", "time-picker-ok",
// "time-picker-cancel".
#pragma once

#include <functional>

namespace Gtk {
class Widget;
}

namespace tovra {

// `onConfirm` runs with the chosen hour (0-23) and minute (0-59) when the user confirms; dismissing
// changes nothing. Returns the dialog (owned by itself: it goes when answered).
Gtk::Widget* openTimePicker(Gtk::Widget& anchor, int hour, int minute, std::function<void(int hour, int minute)> onConfirm);

}  // namespace tovra
