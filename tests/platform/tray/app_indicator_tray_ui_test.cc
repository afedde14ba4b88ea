// The real tray icon (a StatusNotifierItem with its dbusmenu) registers with a stand-in watcher on the
// test session's bus, and what a panel would read back is the controller's menu and title; a click sent
// over dbusmenu reaches the controller.
#include "app/platform/tray/app_indicator_tray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/platform/tray/tray_service.h"
#include "app/providers/core_providers.h"
#include "app/providers/theme_state_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/providers/tray/menu_bar_display_mode_notifier.h"
#include "app/providers/tray/tray_controller.h"
#include "app/providers/tray/tray_providers.h"
#include "tests/providers/provider_graph_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/status_notifier_watcher.h"

namespace tovra {
namespace {

using testing::DbusMenuEntry;
using testing::pumpUntil;
using testing::settle;

// "label" for an entry, "label/" for a disabled one, "---" for a separator, "label>child" for a submenu.
std::vector<std::string> outline(const std::vector<DbusMenuEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries) {
    if (entry.separator) {
      out.push_back("---");
      continue;
    }
    std::string line = entry.label + (entry.enabled ? "" : "/");
    for (const auto& child : entry.children) line += ">" + child.label;
    out.push_back(line);
  }
  return out;
}

class AppIndicatorTrayTest : public testing::ProviderGraphTest {
 protected:
  AppIndicatorTrayTest() {
    configure();
    signUp();
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        engineMessengerProvider.overrideWithValue(messenger),
        sharedPreferencesProvider.overrideWithValue(preferences.get()),
        themePreferencesProvider.overrideWithValue(preferences.get()),
        trayServiceProvider.overrideWithValue(std::make_shared<TrayService>(
            std::make_unique<AppIndicatorTray>("io.tovra.test"), TOVRA_BINARY_DIR "/data/images/tray_icon.png"))});
  }

  // What the panel reads, once it shows `firstLabel` at the top.
  std::vector<DbusMenuEntry> menuWhenItSays(const testing::StatusNotifierWatcher::Item& item, const std::string& firstLabel) {
    std::vector<DbusMenuEntry> entries;
    pumpUntil(
        [&] {
          entries = watcher.menu(item);
          return !entries.empty() && entries[0].label == firstLabel;
        },
        10);
    return entries;
  }

  testing::StatusNotifierWatcher watcher;
};

TEST_F(AppIndicatorTrayTest, APanelReadsTheMenuAndTitleAndItsClicksReachTheController) {
  ASSERT_TRUE(watcher.ready()) << "could not own org.kde.StatusNotifierWatcher";
  // An underscore in a title is shown as written, not taken for a mnemonic.
  models::Task task{.id = "t-1", .title = "Write_the report", .status = "scheduled"};
  task.scheduledStart = DateTime::local(2026, 3, 5, 10, 0);
  task.scheduledEnd = DateTime::local(2026, 3, 5, 11, 0);
  runUntilComplete(repository().upsert(task));
  runUntilComplete(graph().read(trackingStateProvider.notifier()).toggleTracking());
  ASSERT_TRUE(graph().read(trackingStateProvider));

  auto subscription = graph().listen(trayControllerProvider, [](const auto&, const auto&) {});
  runUntilComplete(graph().read(trayControllerProvider)->init());
  auto item = watcher.waitForItem();
  ASSERT_TRUE(item) << "the indicator never registered";

  EXPECT_EQ(outline(menuWhenItSays(*item, "Tracking active")),
            (std::vector<std::string>{"Tracking active/", "---", "Tracking controls/", "Pause tracking",
                                      "Complete current task", "---", "Today's tasks/",
                                      "Write_the report>Mark as completed", "---", "Create new task", "Settings",
                                      "Open Tovra", "---", "Quit Tovra"}));
  EXPECT_EQ(watcher.itemProperty(*item, "XAyatanaLabel"), "Write_the report");
  EXPECT_EQ(watcher.itemProperty(*item, "Status"), "Active");

  // "Pause tracking", as a panel sends it.
  watcher.click(*item, menuWhenItSays(*item, "Tracking active")[3].id);
  EXPECT_TRUE(pumpUntil([&] { return !graph().read(trackingStateProvider); }, 10)) << "tracking did not stop";
  const auto paused = menuWhenItSays(*item, "Tracking paused");
  ASSERT_GE(paused.size(), 4u);
  EXPECT_EQ(paused[3].label, "Resume tracking");

  runUntilComplete(graph().read(menuBarDisplayModeProvider.notifier()).setMode(MenuBarDisplayMode::nextTask));
  EXPECT_TRUE(pumpUntil([&] { return watcher.itemProperty(*item, "XAyatanaLabel") == "No upcoming task"; }, 10))
      << watcher.itemProperty(*item, "XAyatanaLabel");
  settle();
}

}  // namespace
}  // namespace tovra
