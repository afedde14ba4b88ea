#include "app/components/toast_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <gdkmm/pixbuf.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/components/app_toast.h"
#include "app/components/theme_style.h"
#include "app/components/widget_disposal.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/components/gtkmm_init.h"
#include "tests/components/widget_finder.h"

namespace tovra {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::findAllByName;
using testing::findByName;
using testing::pump;

class ToastHostTest : public ::testing::Test {
 protected:
  ToastHostTest() {
    initGtkmm();
    theme = std::make_unique<ThemeStyle>();
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(900, 600);
    host = Gtk::make_managed<ToastHost>();
    content = Gtk::make_managed<Gtk::Label>("screen");
    host->add(*content);
    window->add(*host);
    testing::showAndWait(*window);
  }

  // The toasts on screen, and the text of the one there is.
  std::vector<Gtk::Widget*> toasts() { return findAllByName(*window, "app-toast"); }
  std::string shownMessage() {
    auto* label = dynamic_cast<Gtk::Label*>(findByName(*window, "app-toast-message"));
    return label ? label->get_text().raw() : "";
  }

  VirtualScheduler scheduler;
  ScopedScheduler scoped{scheduler};
  std::unique_ptr<ThemeStyle> theme;
  std::unique_ptr<Gtk::Window> window;
  ToastHost* host = nullptr;
  Gtk::Label* content = nullptr;
};

TEST_F(ToastHostTest, ANewToastReplacesTheOldOneOnScreen) {
  AppToast::info(*content, "Saved");
  pump();
  ASSERT_EQ(toasts().size(), 1u);
  EXPECT_TRUE(toasts()[0]->get_mapped());
  EXPECT_EQ(shownMessage(), "Saved");

  AppToast::error(*content, "Could not connect");
  // The new toast is mapped at once but laid out only in the next frame.
  ASSERT_TRUE(testing::pumpUntilSettled());
  ASSERT_EQ(toasts().size(), 1u);
  EXPECT_EQ(shownMessage(), "Could not connect");
  // Floating at the bottom centre, 480 pixels wide.
  auto* toast = toasts()[0];
  EXPECT_EQ(toast->get_allocated_width(), 480);
  int x = 0, y = 0;
  toast->translate_coordinates(*host, 0, 0, x, y);
  EXPECT_NEAR(x + 240, host->get_allocated_width() / 2, 1);
  EXPECT_GT(y, host->get_allocated_height() / 2);
}

TEST_F(ToastHostTest, AnErrorToastLeavesAfterSixSecondsOfVirtualTime) {
  AppToast::error(*content, "Failed");
  scheduler.advance(seconds(6) - milliseconds(1));
  EXPECT_EQ(toasts().size(), 1u);
  scheduler.advance(milliseconds(1));
  pump();
  EXPECT_TRUE(toasts().empty());
}

// The toast's shadow is drawn past its own box. Taking the toast away once left that shadow on screen,
// around an empty box, until something else happened to paint there.
TEST_F(ToastHostTest, NothingOfAToastStaysOnScreenOnceItHasGone) {
  AppToast::info(*content, "Saved");
  ASSERT_TRUE(testing::pumpUntilSettled());
  ASSERT_EQ(toasts().size(), 1u);
  int x = 0, y = 0;
  toasts()[0]->translate_coordinates(*window, 0, 0, x, y);
  // The toast and its shadow with room to spare; below the content label, so only background is there.
  const int margin = 20;
  const Gdk::Rectangle band(x - margin, y - margin, toasts()[0]->get_allocated_width() + 2 * margin,
                            std::min(toasts()[0]->get_allocated_height() + 2 * margin, window->get_height() - (y - margin)));
  auto shown = [&] {
    gdk_display_sync(gdk_display_get_default());
    return Gdk::Pixbuf::create(window->get_window(), band.get_x(), band.get_y(), band.get_width(), band.get_height());
  };
  // What differs from the band's first pixel, the background.
  auto marked = [](const Glib::RefPtr<Gdk::Pixbuf>& p) {
    const guint8* data = p->get_pixels();
    const int channels = p->get_n_channels(), stride = p->get_rowstride();
    int count = 0;
    for (int row = 0; row < p->get_height(); ++row)
      for (int col = 0; col < p->get_width(); ++col)
        for (int c = 0; c < 3; ++c)
          if (data[row * stride + col * channels + c] != data[c]) {
            ++count;
            break;
          }
    return count;
  };
  ASSERT_GT(marked(shown()), 0) << "the toast is on screen";

  scheduler.advance(seconds(4));
  ASSERT_TRUE(testing::pumpUntilSettled());
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(marked(shown()), 0) << "pixels of the toast left at " << band.get_x() << "," << band.get_y();
}

TEST_F(ToastHostTest, TheActionButtonRunsTheActionAndTakesTheToastAway) {
  int undone = 0;
  AppToast::show(*content, "Task deleted", {.actionLabel = "Undo", .onAction = [&] { ++undone; }});
  pump();
  scheduler.advance(seconds(30));
  auto* action = dynamic_cast<Gtk::Button*>(findByName(*window, "app-toast-action"));
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->get_label(), "Undo");
  action->clicked();
  testing::pumpUntil([&] { return undone == 1; });
  EXPECT_EQ(undone, 1);
  EXPECT_TRUE(toasts().empty());
}

TEST_F(ToastHostTest, GlobalToastsNeedAnAttachedHost) {
  AppToast::showGlobal("dropped");
  pump();
  EXPECT_TRUE(toasts().empty());

  AppToast::attachMessengerHost(host);
  AppToast::showGlobal("Connection failed");
  pump();
  EXPECT_EQ(shownMessage(), "Connection failed");
  auto colour = toasts()[0]->get_style_context()->get_background_color();
  EXPECT_NEAR(colour.get_red(), 0xC6 / 255.0, 0.01);  // the error colour
  EXPECT_NEAR(colour.get_green(), 0x28 / 255.0, 0.01);
  scheduler.advance(seconds(4));
  pump();
  EXPECT_TRUE(toasts().empty());

  window.reset();  // the host goes, and with it the attachment
  EXPECT_EQ(AppToast::messengerHost(), nullptr);
  AppToast::showGlobal("nowhere to go");
}

// Toasts are let go through a WidgetDisposal. A widget whose destructor lets go of another through the
// same holder reconnects the holder's idle; when the holder itself is gone by then, that idle must not
// fire on it.
TEST(WidgetDisposalTest, AWidgetLetGoWhileTheHolderFlushesLeavesNoIdleOnAFreedHolder) {
  initGtkmm();
  struct Leaving : Gtk::Label {
    Leaving(int* destroyed, WidgetDisposal* holder, Gtk::Widget* next) : _destroyed(destroyed), _holder(holder), _next(next) {}
    ~Leaving() override {
      ++*_destroyed;
      if (_next) _holder->destroySoon(*_next);
    }
    int* _destroyed;
    WidgetDisposal* _holder;
    Gtk::Widget* _next;
  };
  for (const bool holderFirst : {true, false}) {
    SCOPED_TRACE(holderFirst ? "holder destroyed first" : "loop runs first");
    int destroyed = 0;
    auto holder = std::make_unique<WidgetDisposal>();
    auto* second = new Leaving(&destroyed, holder.get(), nullptr);
    auto* first = new Leaving(&destroyed, holder.get(), second);
    holder->destroySoon(*first);
    if (holderFirst) holder.reset();
    pump();
    EXPECT_EQ(destroyed, 2);
    holder.reset();
    pump();
    EXPECT_EQ(destroyed, 2);
  }
}

}  // namespace
}  // namespace tovra
