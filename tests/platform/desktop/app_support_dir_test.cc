#include "app/platform/desktop/app_support_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>

#include "tests/support/test_env.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

TEST(AppSupportDir, UsesXdgDataHomeOrFallsBackToLocalShare) {
  testing::TempDir home;
  testing::ScopedEnv homeEnv("HOME", home.path().string());
  struct Case {
    std::optional<std::string> xdg;
    fs::path want;
  };
  const Case cases[] = {
      {(home / "data").string(), home / "data" / "io.tovra"},
      {std::nullopt, home / ".local" / "share" / "io.tovra"},
      {"", home / ".local" / "share" / "io.tovra"},
      {"relative/dir", home / ".local" / "share" / "io.tovra"},  // XDG paths must be absolute
  };
  for (const auto& c : cases) {
    testing::ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    const fs::path dir = appSupportDir();
    EXPECT_EQ(dir, c.want);
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(modeOf(dir), 0700u);
    EXPECT_EQ(appSupportDir(), dir) << "a second call finds the directory made by the first";
  }
}

TEST(AppSupportDir, FailsLoudlyWhenAFileIsInTheWay) {
  testing::TempDir root;
  testing::ScopedEnv xdg("XDG_DATA_HOME", root.path().string());
  { std::ofstream(root / "io.tovra") << "not a directory"; }
  EXPECT_THROW(appSupportDir(), fs::filesystem_error);
}

}  // namespace
}  // namespace tovra
