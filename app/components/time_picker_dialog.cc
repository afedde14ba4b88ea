#include "app/components/time_picker_dialog.h"

#include <cstdio>

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/label.h>
#include <gtkmm/spinbutton.h>
#include <gtkmm/window.h>

#include "app/components/component_style.h"
#include "app/components/dialog_parent.h"
#include "app/i18n/locale_settings.h"

namespace tovra {

namespace {

constexpr const char* kPickerCss = R"css(
#time-picker-dialog spinbutton { font-size: 2em; font-weight: 600; }
#time-picker-dialog .time-picker-colon { font-size: 2em; font-weight: 600; }
)css";

Gtk::SpinButton* timeField(const char* name, int value, int max) {
  auto* field = Gtk::make_managed<Gtk::SpinButton>(Gtk::Adjustment::create(value, 0, max, 1, 10), 1.0, 0);
  field->set_name(name);
  gtk_orientable_set_orientation(GTK_ORIENTABLE(field->gobj()), GTK_ORIENTATION_VERTICAL);
  field->set_numeric(true);
  field->set_wrap(true);
  // Two digits, as a clock shows them.
  field->signal_output().connect(
      [field] {
        char text[8];
        std::snprintf(text, sizeof text, "%02d", field->get_value_as_int());
        field->set_text(text);
        return true;
      },
      false);
  return field;
}

}  // namespace

Gtk::Widget* openTimePicker(Gtk::Widget& anchor, int hour, int minute, std::function<void(int, int)> onConfirm) {
  installComponentStyle("time-picker-dialog", kPickerCss);
  auto* dialog = new Gtk::Dialog();
  dialog->set_name("time-picker-dialog");
  dialog->set_title(t().calendar.time_picker_title);
  dialog->set_modal(true);
  dialog->set_resizable(false);
  setDialogParent(*dialog, anchor);

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_halign(Gtk::ALIGN_CENTER);
  row->set_margin_top(20);
  row->set_margin_bottom(12);
  row->set_margin_start(24);
  row->set_margin_end(24);
  auto* hours = timeField("time-picker-hour", hour, 23);
  auto* minutes = timeField("time-picker-minute", minute, 59);
  auto* colon = Gtk::make_managed<Gtk::Label>(":");
  colon->get_style_context()->add_class("time-picker-colon");
  row->pack_start(*hours, Gtk::PACK_SHRINK);
  row->pack_start(*colon, Gtk::PACK_SHRINK);
  row->pack_start(*minutes, Gtk::PACK_SHRINK);
  dialog->get_content_area()->pack_start(*row, Gtk::PACK_SHRINK);

  auto* cancel = dialog->add_button("Cancel", Gtk::RESPONSE_CANCEL);
  cancel->set_name("time-picker-cancel");
  cancel->get_style_context()->add_class("text");
  auto* ok = dialog->add_button("OK", Gtk::RESPONSE_OK);
  ok->set_name("time-picker-ok");
  ok->get_style_context()->add_class("filled");
  dialog->set_default_response(Gtk::RESPONSE_OK);

  dialog->signal_response().connect([dialog, hours, minutes, onConfirm = std::move(onConfirm)](int response) {
    if (response == Gtk::RESPONSE_OK && onConfirm) {
      hours->update();
      minutes->update();
      onConfirm(hours->get_value_as_int(), minutes->get_value_as_int());
    }
    dialog->hide();
    // Deleted from the loop, after this handler has returned.
    Glib::signal_idle().connect_once([dialog] { delete dialog; });
  });
  dialog->show_all();
  return dialog;
}

}  // namespace tovra
