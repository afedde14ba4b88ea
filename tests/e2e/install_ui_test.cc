// `cmake --install` of the build: the program runs from the prefix (its libraries and data beside it),
// the desktop entry passes desktop-file-validate and names what was installed, and the icon is there in
// the hicolor sizes.
#include <gtest/gtest.h>

#include <glib.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/desktop_windows.h"
#include "tests/support/file_contents.h"
#include "tests/support/program_run.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

struct Ran {
  int status = -1;
  std::string output;
};

Ran run(const std::vector<std::string>& argv) {
  std::vector<const char*> args;
  for (const auto& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = -1;
  Ran ran;
  if (g_spawn_sync(nullptr, const_cast<gchar**>(args.data()), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err,
                   &status, nullptr)) {
    ran.status = g_spawn_check_wait_status(status, nullptr) ? 0 : status;
    ran.output = std::string(out ? out : "") + (err ? err : "");
  }
  g_free(out);
  g_free(err);
  return ran;
}

using testing::readFile;

TEST(Install, PutsARunnableProgramTheDesktopEntryAndTheIconsUnderThePrefix) {
  testing::TempDir dir;
  const fs::path prefix = dir / "prefix";
  Ran installed = run({"cmake", "--install", TOVRA_BINARY_DIR, "--prefix", prefix.string()});
  ASSERT_EQ(installed.status, 0) << installed.output;

  const fs::path entry = prefix / "share/applications/io.tovra.desktop";
  ASSERT_TRUE(fs::exists(entry));
  Ran valid = run({"desktop-file-validate", entry.string()});
  EXPECT_EQ(valid.status, 0) << valid.output;
  const std::string text = readFile(entry);
  EXPECT_NE(text.find("\nExec=" + (prefix / "bin/tovra").string() + " %u\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=io.tovra\n"), std::string::npos);
  EXPECT_NE(text.find("\nStartupWMClass=io.tovra\n"), std::string::npos);
  EXPECT_NE(text.find("\nMimeType=x-scheme-handler/vodedov;x-scheme-handler/iotovradev;\n"), std::string::npos);
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    EXPECT_TRUE(fs::exists(prefix / "share/icons/hicolor" / name / "apps/io.tovra.png")) << name;
  }

  // Run from the prefix, far from the build: its window appears, and it ends cleanly.
  testing::DesktopWindows desktop;
  ASSERT_TRUE(desktop.ok());
  testing::ProgramRun program({(prefix / "bin/tovra").string()}, {{"XDG_DATA_HOME", (dir / "data").string()}},
                              dir / "run");
  ASSERT_TRUE(program.started());
  EXPECT_TRUE(desktop.waitForWindowOf(program.pid())) << program.errors();
  EXPECT_TRUE(fs::exists(prefix / "lib/tovra/data/images/tray_icon.png")) << "the tray icon the program shows";
  EXPECT_TRUE(fs::exists(prefix / "lib/tovra/tovra-address-walker")) << "the address-bar reader beside the program";
  program.sendSignal(SIGTERM);
  ASSERT_TRUE(program.waitForExit(30));
  EXPECT_EQ(program.exitStatus(), 0) << program.errors();
}

}  // namespace
}  // namespace tovra
