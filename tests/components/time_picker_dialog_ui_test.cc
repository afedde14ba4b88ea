// The time picker as a window of its own: the window manager's title bar names what it is for.
#include "app/components/time_picker_dialog.h"

#include <gtest/gtest.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/components/gtkmm_init.h"
#include "app/components/theme_style.h"
#include "tests/components/widget_finder.h"

namespace tovra {
namespace {

// Untitled, its title bar once showed the program name, "io.tovra".
TEST(TimePickerDialog, ItsWindowIsTitledByWhatItPicks) {
  initGtkmm();
  ThemeStyle theme;
  Gtk::Window owner;
  owner.set_default_size(600, 400);
  auto* anchor = Gtk::make_managed<Gtk::Label>("9:00 AM");
  owner.add(*anchor);
  testing::showAndWait(owner);

  openTimePicker(*anchor, 9, 30, [](int, int) {});
  Gtk::Window* picker = nullptr;
  ASSERT_TRUE(testing::pumpUntil([&] {
    for (Gtk::Window* w : Gtk::Window::list_toplevels())
      if (w->get_name() == "time-picker-dialog" && w->get_mapped()) picker = w;
    return picker != nullptr;
  }));
  EXPECT_EQ(picker->get_title(), "Select time");
  EXPECT_EQ(picker->get_transient_for(), &owner);

  dynamic_cast<Gtk::Button*>(testing::findByName(*picker, "time-picker-cancel"))->clicked();
  EXPECT_TRUE(testing::pumpUntil([&] {
    for (Gtk::Window* w : Gtk::Window::list_toplevels())
      if (w->get_name() == "time-picker-dialog") return false;
    return true;
  }));
}

}  // namespace
}  // namespace tovra
