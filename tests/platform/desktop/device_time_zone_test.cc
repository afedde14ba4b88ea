#include "app/platform/desktop/device_time_zone.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "tests/support/test_env.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

TEST(DeviceTimeZoneName, ReadsTzThenTheLocaltimeLinkThenTheTimezoneFile) {
  struct Case {
    std::optional<std::string> tz;
    std::optional<std::string> localtimeTarget;
    std::optional<std::string> timezoneFile;
    std::string want;
  };
  const Case cases[] = {
      {"Europe/Berlin", "/usr/share/zoneinfo/Asia/Tokyo", "America/Lima\n", "Europe/Berlin"},
      {":America/New_York", std::nullopt, std::nullopt, "America/New_York"},
      {"/usr/share/zoneinfo/Australia/Sydney", std::nullopt, std::nullopt, "Australia/Sydney"},
      {"UTC", std::nullopt, std::nullopt, "UTC"},
      // A POSIX rule is not a zone name: the system's zone is used instead.
      {"CET-1CEST,M3.5.0,M10.5.0/3", "../usr/share/zoneinfo/Europe/Paris", std::nullopt, "Europe/Paris"},
      {std::nullopt, "/usr/share/zoneinfo/Asia/Tokyo", "America/Lima\n", "Asia/Tokyo"},
      {std::nullopt, "/usr/share/zoneinfo/posix/Etc/GMT+5", std::nullopt, "Etc/GMT+5"},
      {"", std::nullopt, "  America/Lima \n", "America/Lima"},
      {std::nullopt, "/somewhere/else", std::nullopt, "UTC"},
      {std::nullopt, std::nullopt, "../../etc/passwd\n", "UTC"},
      {std::nullopt, std::nullopt, std::nullopt, "UTC"},
  };
  for (const auto& c : cases) {
    testing::TempDir etc;
    testing::ScopedEnv tz("TZ", c.tz);
    if (c.localtimeTarget) fs::create_symlink(*c.localtimeTarget, etc / "localtime");
    if (c.timezoneFile) std::ofstream(etc / "timezone") << *c.timezoneFile;
    EXPECT_EQ(deviceTimeZoneName(etc.path()), c.want)
        << c.tz.value_or("(no TZ)") << " / " << c.localtimeTarget.value_or("-") << " / " << c.timezoneFile.value_or("-");
  }
}

}  // namespace
}  // namespace tovra
