// The tray service turns a clicked item's key into its action, shows nothing under tests and forgets
// the desktop tray once disposed.
#include "app/platform/tray/tray_service.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/fake_desktop_tray.h"
#include "tests/support/log_capture.h"

namespace tovra {
namespace {

using testing::FakeDesktopTray;

class TrayServiceTest : public ::testing::Test {
 protected:
  TrayServiceTest() {
    service.onToggleTracking = [this] { calls.push_back("toggle"); };
    service.onCompleteCurrentTask = [this] { calls.push_back("complete current"); };
    service.onCompleteTask = [this](std::string id) { calls.push_back("complete [" + id + "]"); };
    service.onCreateTask = [this] { calls.push_back("create"); };
    service.onOpenSettings = [this] { calls.push_back("settings"); };
    service.onOpenApp = [this] { calls.push_back("open"); };
    service.onQuit = [this] { calls.push_back("quit"); };
  }

  std::shared_ptr<FakeDesktopTray::Seen> seen = std::make_shared<FakeDesktopTray::Seen>();
  TrayService service{std::make_unique<FakeDesktopTray>(seen), "/data/images/tray_icon.png"};
  std::vector<std::string> calls;
  testing::LogCapture logs;
};

TEST_F(TrayServiceTest, AClickedKeyRunsItsActionAndUnknownKeysOnlyLog) {
  struct Case {
    const char* key;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"tray_toggle_tracking", {"toggle"}},
      {"tray_complete_current_task", {"complete current"}},
      {"tray_complete_task:t-1", {"complete [t-1]"}},
      {"tray_complete_task:", {"complete []"}},  // the controller then reports the unknown task
      {"tray_create_task", {"create"}},
      {"tray_settings", {"settings"}},
      {"tray_open_app", {"open"}},
      {"tray_quit", {"quit"}},
      {"", {}},
      {"tray_toggle_tracking ", {}},
      {"tray_elsewhere", {}},
  };
  service.init();
  ASSERT_TRUE(seen->onClick);
  for (const Case& c : cases) {
    calls.clear();
    seen->onClick(c.key);
    EXPECT_EQ(calls, c.calls) << "[" << c.key << "]";
  }
  EXPECT_TRUE(logs.has("[TrayService] Unhandled tray menu key: tray_elsewhere"));
  EXPECT_FALSE(logs.has("Unhandled tray menu key: \n")) << "an item without a key is ignored silently";
}

TEST_F(TrayServiceTest, AnUnboundActionIsSkipped) {
  service.onQuit = nullptr;
  service.onCompleteTask = nullptr;
  service.init();
  seen->onClick("tray_quit");
  seen->onClick("tray_complete_task:t-1");
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(logs.lines.empty());
}

TEST_F(TrayServiceTest, ShowsTheIconFileAndStopsListeningOnceDisposed) {
  service.update({TrayMenuItem::action("tray_quit", "Quit Tovra")});
  EXPECT_FALSE(seen->menu) << "nothing reaches the desktop before init";
  service.init();
  EXPECT_TRUE(seen->shown);
  EXPECT_EQ(seen->icon, "/data/images/tray_icon.png");
  service.update({TrayMenuItem::action("tray_quit", "Quit Tovra")});
  service.setTitle("45m");
  EXPECT_EQ(seen->menus, 1);
  EXPECT_EQ(seen->title, "45m");
  service.dispose();
  EXPECT_FALSE(seen->shown);
  service.setTitle("46m");
  EXPECT_EQ(seen->title, "45m");
  service.dispose();  // twice is harmless
}

TEST(TrayServiceSupport, NoTrayWhileTheTestModeVariableIsSet) {
  const char* saved = std::getenv(TrayService::kTestModeVariable);
  const std::string restore = saved ? saved : "";
  setenv(TrayService::kTestModeVariable, "1", 1);
  EXPECT_FALSE(TrayService::isSupported());
  unsetenv(TrayService::kTestModeVariable);
  EXPECT_TRUE(TrayService::isSupported());
  if (saved) setenv(TrayService::kTestModeVariable, restore.c_str(), 1);
}

}  // namespace
}  // namespace tovra
