#include "app/components/calendar/calendar_date_picker.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/calendar.h>
#include <gtkmm/dialog.h>
#include <gtkmm/window.h>

#include "app/components/dialog_parent.h"

namespace tovra {

Gtk::Widget* openDatePicker(Gtk::Widget& anchor, const DateTime& initial, const DateTime& first, const DateTime& last,
                            std::function<void(int, int, int)> onConfirm) {
  auto* dialog = new Gtk::Dialog();
  dialog->set_name("date-picker-dialog");
  dialog->set_modal(true);
  dialog->set_resizable(false);
  setDialogParent(*dialog, anchor);
  auto* calendar = Gtk::make_managed<Gtk::Calendar>();
  calendar->set_name("date-picker-calendar");
  const CivilFields f = initial.toLocal().fields();
  calendar->select_month(f.month - 1, f.year);
  calendar->select_day(f.day);
  calendar->property_margin() = 12;
  dialog->get_content_area()->pack_start(*calendar, Gtk::PACK_SHRINK);
  dialog->add_button("Cancel", Gtk::RESPONSE_CANCEL)->set_name("date-picker-cancel");
  auto* ok = dialog->add_button("OK", Gtk::RESPONSE_OK);
  ok->set_name("date-picker-ok");
  dialog->set_default_response(Gtk::RESPONSE_OK);
  const std::int64_t lo = first.toLocal().startOfLocalDay().microsecondsSinceEpoch();
  const std::int64_t hi = last.toLocal().startOfLocalDay().microsecondsSinceEpoch();
  dialog->signal_response().connect([dialog, calendar, lo, hi, first, last, onConfirm = std::move(onConfirm)](int response) {
    if (response == Gtk::RESPONSE_OK && onConfirm) {
      guint year = 0, month = 0, day = 0;
      calendar->get_date(year, month, day);
      DateTime chosen = DateTime::local(static_cast<int>(year), static_cast<int>(month) + 1, static_cast<int>(day));
      if (chosen.microsecondsSinceEpoch() < lo) chosen = first.toLocal();
      if (chosen.microsecondsSinceEpoch() > hi) chosen = last.toLocal();
      const CivilFields c = chosen.fields();
      onConfirm(c.year, c.month, c.day);
    }
    dialog->hide();
    Glib::signal_idle().connect_once([dialog] { delete dialog; });
  });
  dialog->show_all();
  return dialog;
}

}  // namespace tovra
