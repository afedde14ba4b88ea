// The screens' borderless dialogs under real key presses: Escape cancels them as it does any dialog.
#include "app/components/editor_parts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/components/gtkmm_init.h"
#include "app/components/theme_style.h"
#include "tests/components/pointer_drag.h"
#include "tests/components/widget_finder.h"

namespace tovra {
namespace {

using testing::pumpUntil;
using testing::xdo;

TEST(ModalDialog, EscapeCancelsItAndEscapeWithAModifierDoesNot) {
  initGtkmm();
  ThemeStyle theme;
  Gtk::Window owner;
  owner.set_default_size(700, 500);
  auto* screen = Gtk::make_managed<Gtk::Label>("screen");
  owner.add(*screen);
  testing::showAndWait(owner);

  struct Case {
    const char* keys;
    bool cancels;
  };
  const Case cases[] = {{"Escape", true}, {"ctrl+Escape", false}, {"shift+Escape", false}};
  for (const Case& c : cases) {
    int closed = 0;
    std::unique_ptr<Gtk::Window> dialog = modalDialog(*screen, "escape-dialog", "Connect", [&closed] { ++closed; });
    auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    auto* field = Gtk::make_managed<Gtk::Entry>();
    card->pack_start(*field, Gtk::PACK_SHRINK);
    dialog->add(*card);
    testing::showAndWait(*dialog);
    ASSERT_TRUE(pumpUntil([&] { return dialog->is_active() && field->has_focus(); })) << c.keys;

    xdo("key " + std::string(c.keys));  // through the X server, as a hand types
    if (c.cancels) {
      EXPECT_TRUE(pumpUntil([&] { return closed == 1; })) << c.keys;
    } else {
      // A letter typed after it has arrived once the field shows it: the key before it was handled.
      xdo("key a");
      ASSERT_TRUE(pumpUntil([&] { return field->get_text() == "a"; })) << c.keys;
      EXPECT_EQ(closed, 0) << c.keys;
    }
    dialog->hide();
    dialog.reset();
    testing::pump();
  }
}

}  // namespace
}  // namespace tovra
