#include "app/platform/desktop/launch_at_login.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/file_contents.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

using testing::readFile;

// The program an autostart entry runs, read back the way a desktop does: the key file's string
// escapes first, then the Exec quoting ("%%" is a literal "%").
std::vector<std::string> execArgv(const fs::path& entry) {
  GKeyFile* file = g_key_file_new();
  EXPECT_TRUE(g_key_file_load_from_file(file, entry.c_str(), G_KEY_FILE_NONE, nullptr));
  gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
  g_key_file_free(file);
  std::string value = exec ? exec : "";
  g_free(exec);
  std::string unpercent;
  for (std::size_t i = 0; i < value.size(); ++i) {
    unpercent += value[i];
    if (value[i] == '%' && i + 1 < value.size() && value[i + 1] == '%') ++i;
  }
  gint argc = 0;
  gchar** argv = nullptr;
  std::vector<std::string> out;
  if (g_shell_parse_argv(unpercent.c_str(), &argc, &argv, nullptr)) {
    for (gint i = 0; i < argc; ++i) out.emplace_back(argv[i]);
    g_strfreev(argv);
  }
  return out;
}

class XdgAutostartTest : public ::testing::Test {
 protected:
  testing::TempDir home;
  testing::ScopedEnv homeEnv{"HOME", home.path().string()};
  testing::ScopedEnv configEnv{"XDG_CONFIG_HOME", (home / "config").string()};
};

TEST_F(XdgAutostartTest, EnableWritesAnEntryThatRunsTheAppAndDisableRemovesIt) {
  XdgAutostart autostart;
  autostart.setup("Tovra", "/opt/tovra/bin/tovra");
  const fs::path entry = home / "config" / "autostart" / "tovra.desktop";
  EXPECT_EQ(autostart.entryPath(), entry);
  EXPECT_FALSE(autostart.isEnabled());

  autostart.enable();
  ASSERT_TRUE(fs::exists(entry));
  EXPECT_TRUE(autostart.isEnabled());
  const std::string text = readFile(entry);
  EXPECT_NE(text.find("[Desktop Entry]"), std::string::npos) << text;
  EXPECT_NE(text.find("Type=Application"), std::string::npos) << text;
  EXPECT_NE(text.find("Name=Tovra"), std::string::npos) << text;
  EXPECT_NE(text.find("Exec=/opt/tovra/bin/tovra\n"), std::string::npos) << text;
  EXPECT_EQ(execArgv(entry), std::vector<std::string>{"/opt/tovra/bin/tovra"});

  autostart.enable();  // again: replaced, still one valid entry
  EXPECT_TRUE(autostart.isEnabled());

  autostart.disable();
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(autostart.isEnabled());
  EXPECT_NO_THROW(autostart.disable()) << "nothing to remove is not a failure";
}

TEST_F(XdgAutostartTest, ExecutablePathsWithSpecialCharactersSurviveQuoting) {
  const std::string paths[] = {
      "/home/a user/Apps/tovra",
      "/opt/$HOME/`id`/tovra",
      "/opt/back\\slash/\"quoted\"/tovra",
      "/opt/100%/tovra",
      "/opt/semi;colon&amp/tovra",
  };
  for (const auto& path : paths) {
    XdgAutostart autostart;
    autostart.setup("Tovra", path);
    autostart.enable();
    EXPECT_EQ(execArgv(autostart.entryPath()), std::vector<std::string>{path}) << path;
    EXPECT_TRUE(autostart.isEnabled());
  }
}

TEST_F(XdgAutostartTest, AnEntrySwitchedOffByTheDesktopIsNotEnabled) {
  XdgAutostart autostart;
  autostart.setup("Tovra", "/usr/bin/tovra");
  fs::create_directories(autostart.entryPath().parent_path());
  struct Case {
    const char* body;
    bool enabled;
  };
  const Case cases[] = {
      {"[Desktop Entry]\nType=Application\nExec=tovra\n", true},
      {"[Desktop Entry]\nType=Application\nExec=tovra\nHidden=true\n", false},
      {"[Desktop Entry]\nType=Application\nExec=tovra\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nType=Application\nExec=tovra\nX-GNOME-Autostart-enabled=true\nHidden=false\n", true},
      {"not a key file", false},
  };
  for (const auto& c : cases) {
    { std::ofstream(autostart.entryPath()) << c.body; }
    EXPECT_EQ(autostart.isEnabled(), c.enabled) << c.body;
  }
}

TEST(XdgAutostart, FollowsXdgConfigHomeOrFallsBackToDotConfig) {
  testing::TempDir home;
  testing::ScopedEnv homeEnv("HOME", home.path().string());
  const std::optional<std::string> values[] = {std::nullopt, "", "relative/config"};
  for (const auto& value : values) {
    testing::ScopedEnv config("XDG_CONFIG_HOME", value);
    XdgAutostart autostart;
    autostart.setup("Tovra", "/usr/bin/tovra");
    EXPECT_EQ(autostart.entryPath(), home / ".config" / "autostart" / "tovra.desktop") << value.value_or("unset");
  }
}

TEST(XdgAutostart, RefusesWhatCannotBeAnEntry) {
  testing::TempDir home;
  testing::ScopedEnv config("XDG_CONFIG_HOME", home.path().string());
  XdgAutostart notSetUp;
  EXPECT_THROW(notSetUp.isEnabled(), LaunchAtLoginError);

  XdgAutostart relative;
  relative.setup("Tovra", "bin/tovra");
  EXPECT_THROW(relative.enable(), LaunchAtLoginError);

  XdgAutostart newline;
  newline.setup("Tovra", "/opt/tovra\nExec=/bin/evil");
  EXPECT_THROW(newline.enable(), LaunchAtLoginError);
  EXPECT_FALSE(fs::exists(newline.entryPath()));

  // The name only picks the file name, which stays inside the autostart directory.
  XdgAutostart climbing;
  climbing.setup("../../Tovra Dev", "/usr/bin/tovra");
  EXPECT_EQ(climbing.entryPath(), home / "autostart" / "tovra-dev.desktop");
}

}  // namespace
}  // namespace tovra
