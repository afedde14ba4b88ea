#include "app/services/settings/startup_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/async/capture_failure.h"
#include "app/core/async/delay.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/async/when_all.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

struct FakeFacility final : LaunchAtLogin {
  std::vector<std::string> setups;
  bool enabled = false;
  std::optional<std::string> failWith;  // error code of the next enable/disable

  void setup(std::string appName, fs::path appPath) override { setups.push_back(appName + " " + appPath.string()); }
  bool isEnabled() override { return enabled; }
  void enable() override { change(true); }
  void disable() override { change(false); }
  void change(bool on) {
    if (failWith) throw LaunchAtLoginError(*failWith, "facility said no");
    enabled = on;
  }
};

// Package information that takes a while, so that calls overlap the set-up.
Task<PackageInfo> slowPackageInfo() {
  co_await delay(std::chrono::seconds(1));
  co_return PackageInfo{"Tovra", "1.0.0", "/opt/tovra/tovra"};
}

Task<PackageInfo> unreadablePackageInfo() {
  co_await delay(std::chrono::seconds(1));
  throw std::runtime_error("no package information");
}

class StartupServiceTest : public ::testing::Test {
 protected:
  VirtualScheduler clock;
  ScopedScheduler scoped{clock};
  std::shared_ptr<FakeFacility> facility = std::make_shared<FakeFacility>();
};

TEST_F(StartupServiceTest, SetsUpOncePerInstanceForCallsThatOverlap) {
  StartupService service(facility, slowPackageInfo);
  auto both = [](StartupService* s) -> Task<void> {
    std::vector<Task<void>> calls;
    calls.push_back(s->setEnabled(false));
    calls.push_back(s->setEnabled(true));
    co_await whenAll(std::move(calls));
  };
  runUntilComplete(both(&service));
  EXPECT_TRUE(runUntilComplete(service.isEnabled()));
  EXPECT_EQ(facility->setups, std::vector<std::string>{"Tovra /opt/tovra/tovra"});

  StartupService another(facility, slowPackageInfo);
  runUntilComplete(another.isEnabled());
  EXPECT_EQ(facility->setups.size(), 2u) << "a new instance sets up again";
}

TEST_F(StartupServiceTest, AFailedSetUpReachesEveryCallAndIsNotTriedAgain) {
  int asked = 0;
  StartupService service(facility, [&asked] {
    ++asked;
    return unreadablePackageInfo();
  });
  auto fails = [](StartupService* s) -> Task<bool> {
    Captured<bool> outcome = co_await captureFailure(s->isEnabled());
    co_return outcome.failure != nullptr;
  };
  std::vector<Task<bool>> overlapping;
  overlapping.push_back(fails(&service));
  overlapping.push_back(fails(&service));
  EXPECT_EQ(runUntilComplete(whenAll(std::move(overlapping))), (std::vector<bool>{true, true}));
  EXPECT_THROW(runUntilComplete(service.setEnabled(true)), std::runtime_error);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(facility->setups.empty());
  EXPECT_FALSE(facility->enabled);
}

TEST_F(StartupServiceTest, AnUnsupportedSystemBecomesStartupUnsupportedException) {
  StartupService service(facility, slowPackageInfo);
  facility->failWith = "UNSUPPORTED_OS";
  try {
    runUntilComplete(service.setEnabled(true));
    ADD_FAILURE() << "no exception";
  } catch (const StartupUnsupportedException& e) {
    EXPECT_STREQ(e.what(), "StartupUnsupportedException: OS version unsupported");
  }
  facility->failWith = "FAILED";
  EXPECT_THROW(runUntilComplete(service.setEnabled(false)), LaunchAtLoginError) << "other failures pass unchanged";
}

TEST_F(StartupServiceTest, DefaultFacilityWritesTheAutostartEntryOfThisExecutable) {
  testing::TempDir config;
  testing::ScopedEnv xdg("XDG_CONFIG_HOME", config.path().string());
  StartupService service;
  EXPECT_FALSE(runUntilComplete(service.isEnabled()));
  runUntilComplete(service.setEnabled(true));
  EXPECT_TRUE(runUntilComplete(service.isEnabled()));
  EXPECT_TRUE(fs::exists(config / "autostart" / "tovra.desktop"));
  runUntilComplete(service.setEnabled(false));
  EXPECT_FALSE(runUntilComplete(service.isEnabled()));
  EXPECT_FALSE(fs::exists(config / "autostart" / "tovra.desktop"));
}

}  // namespace
}  // namespace tovra
