#include "app/services/shell/toast_presenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/async/virtual_scheduler.h"

namespace tovra {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Records what the message host is told to draw.
struct RecordingSurface : ToastPresenter::Surface {
  void showToast(const ToastRequest& r) override {
    events.push_back("show " + r.message);
    shown = r.message;
  }
  void removeToast() override {
    events.push_back("remove " + shown);
    shown.clear();
  }
  std::vector<std::string> events;
  std::string shown;
};

class ToastPresenterTest : public ::testing::Test {
 protected:
  VirtualScheduler scheduler;
  ScopedScheduler scoped{scheduler};
  RecordingSurface surface;
  ToastPresenter presenter{surface};
};

TEST_F(ToastPresenterTest, EachKindStaysForItsDurationInItsColours) {
  struct Case {
    const char* name;
    ToastRequest request;
    Duration stays;
    AppToastVariant variant;
  };
  const Case cases[] = {
      {"info", infoToast("i"), seconds(4), AppToastVariant::info},
      {"info 10 s", infoToast("i", seconds(10)), seconds(10), AppToastVariant::info},
      {"success", successToast("s"), seconds(4), AppToastVariant::success},
      {"error", errorToast("e"), seconds(6), AppToastVariant::error},
      {"global", globalToast("g"), seconds(4), AppToastVariant::error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.request.variant, c.variant);
    EXPECT_FALSE(c.request.actionLabel);
    presenter.present(c.request);
    scheduler.advance(c.stays - milliseconds(1));
    EXPECT_NE(presenter.current(), nullptr);
    scheduler.advance(milliseconds(1));
    EXPECT_EQ(presenter.current(), nullptr);
    EXPECT_EQ(surface.shown, "");
  }
}

TEST_F(ToastPresenterTest, ANewToastReplacesTheOldOneAndTheOldTimerNoLongerCounts) {
  presenter.present(infoToast("first"));
  scheduler.advance(seconds(3));
  presenter.present(infoToast("second"));
  EXPECT_EQ(surface.events, (std::vector<std::string>{"show first", "remove first", "show second"}));
  scheduler.advance(seconds(2));  // past the first toast's end
  ASSERT_NE(presenter.current(), nullptr);
  EXPECT_EQ(presenter.current()->message, "second");
  scheduler.advance(seconds(2));
  EXPECT_EQ(presenter.current(), nullptr);
  EXPECT_FALSE(scheduler.hasTimers());
}

TEST_F(ToastPresenterTest, AToastWithAnActionStaysUntilActedOnThenGoesBeforeItsActionRuns) {
  std::vector<std::string> order;
  ToastRequest undo = infoToast("Deleted");
  undo.actionLabel = "Undo";
  undo.onAction = [&] {
    order.push_back(presenter.current() ? "action with toast" : "action after toast went");
    presenter.present(successToast("Restored"));
  };
  presenter.present(undo);
  EXPECT_FALSE(scheduler.hasTimers());
  scheduler.advance(seconds(60));
  ASSERT_NE(presenter.current(), nullptr);
  presenter.pressAction();
  EXPECT_EQ(order, (std::vector<std::string>{"action after toast went"}));
  ASSERT_NE(presenter.current(), nullptr);
  EXPECT_EQ(presenter.current()->message, "Restored");
}

TEST_F(ToastPresenterTest, AnActionToastIsReplacedLikeAnyOther) {
  ToastRequest undo = infoToast("Deleted");
  undo.actionLabel = "Undo";
  bool acted = false;
  undo.onAction = [&] { acted = true; };
  presenter.present(undo);
  presenter.present(errorToast("Failed"));
  presenter.pressAction();  // the error toast has no action; the replaced one must not run
  EXPECT_FALSE(acted);
  EXPECT_EQ(presenter.current(), nullptr);
}

TEST(AppToastStyleTest, VariantsHaveTheirIconsAndBackgrounds) {
  EXPECT_EQ(appToastStyle(AppToastVariant::info).background, 0xFF323236u);
  EXPECT_EQ(appToastStyle(AppToastVariant::success).background, 0xFF2E7D32u);
  EXPECT_EQ(appToastStyle(AppToastVariant::error).background, 0xFFC62828u);
  EXPECT_STREQ(appToastStyle(AppToastVariant::success).iconName, "emblem-ok-symbolic");
}

}  // namespace
}  // namespace tovra
