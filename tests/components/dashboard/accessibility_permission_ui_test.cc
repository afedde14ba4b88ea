#include "app/components/dashboard/accessibility_permission.h"

#include <gtest/gtest.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/core/async/completer.h"
#include "app/core/async/detached.h"
#include "app/components/gtkmm_init.h"
#include "tests/components/widget_finder.h"

namespace tovra {
namespace {

using testing::findInAnyWindow;
using testing::pumpUntil;

struct Checker {
  bool granted;
  int calls = 0;
  AccessibilityPermissionCheck check() {
    return [this]() -> Task<bool> {
      ++calls;
      co_return granted;
    };
  }
};

detail::Detached runEnsure(Gtk::Widget& view, AccessibilityPermissionCheck check, bool* done) {
  co_await ensureAccessibilityPermission(view, std::move(check));
  *done = true;
}

class AccessibilityPermissionTest : public ::testing::Test {
 protected:
  AccessibilityPermissionTest() {
    initGtkmm();
    window.add(view);
    testing::showAndWait(window);
  }
  Gtk::Window window;
  Gtk::Label view{"dashboard"};
};

TEST_F(AccessibilityPermissionTest, GrantedAsOnThisDesktopShowsNothing) {
  Checker checker{true};
  bool done = false;
  runEnsure(view, checker.check(), &done);
  ASSERT_TRUE(pumpUntil([&] { return done; }));
  EXPECT_EQ(checker.calls, 1);
  EXPECT_EQ(findInAnyWindow("accessibility-permission-dialog"), nullptr);
}

TEST_F(AccessibilityPermissionTest, NotGrantedOpensTheDialogAndGrantAsksAgain) {
  struct Case {
    const char* button;
    int wantCalls;
  };
  for (const Case c : {Case{"accessibility-permission-not-now", 1}, Case{"accessibility-permission-grant", 2}}) {
    SCOPED_TRACE(c.button);
    Checker checker{false};
    bool done = false;
    runEnsure(view, checker.check(), &done);
    ASSERT_TRUE(pumpUntil([&] { return findInAnyWindow(c.button) != nullptr; }));
    auto* dialog = dynamic_cast<Gtk::Window*>(findInAnyWindow("accessibility-permission-dialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->get_modal());
    EXPECT_FALSE(done);
    dynamic_cast<Gtk::Button*>(findInAnyWindow(c.button))->clicked();
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_EQ(checker.calls, c.wantCalls);
    EXPECT_EQ(findInAnyWindow("accessibility-permission-dialog"), nullptr);
  }
}

TEST_F(AccessibilityPermissionTest, AViewGoneDuringTheCheckGetsNoDialog) {
  Completer<bool> answer;
  bool done = false;
  runEnsure(view, [answer]() -> Task<bool> { co_return co_await answer.future(); }, &done);
  window.remove();  // the view leaves its window while the check runs
  answer.complete(false);
  ASSERT_TRUE(pumpUntil([&] { return done; }));
  EXPECT_EQ(findInAnyWindow("accessibility-permission-dialog"), nullptr);
}

}  // namespace
}  // namespace tovra
