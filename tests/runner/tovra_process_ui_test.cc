// The real `tovra` program with the stand-in app library (see engine/testing/test_app.cc).
#include <gtest/gtest.h>
#include <gio/gio.h>

#include <string>
#include <vector>

namespace {

struct Started {
  GSubprocess* process;
};

GSubprocess* startTovra(const std::vector<std::string>& args, const char* calls) {
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE);
  g_subprocess_launcher_setenv(launcher, "TOVRA_APP_LIBRARY", TOVRA_BINARY_DIR "/lib/libtovra_engine_test_app.so", TRUE);
  g_subprocess_launcher_setenv(launcher, "TOVRA_TEST_APP_CALLS", calls, TRUE);
  std::vector<const gchar*> argv{TOVRA_BINARY_DIR "/tovra"};
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  GSubprocess* process = g_subprocess_launcher_spawnv(launcher, argv.data(), nullptr);
  g_object_unref(launcher);
  return process;
}

// Waits for the process; returns its stdout, and its exit status (-1 when it did not exit normally).
std::string finish(GSubprocess* process, int* status) {
  gchar* out = nullptr;
  g_subprocess_communicate_utf8(process, nullptr, nullptr, &out, nullptr, nullptr);
  *status = g_subprocess_get_if_exited(process) ? g_subprocess_get_exit_status(process) : -1;
  std::string text = out ? out : "";
  g_free(out);
  g_object_unref(process);
  return text;
}

TEST(TovraProcess, HandsOverItsArgumentsAndQuitsWhenAsked) {
  struct Case {
    std::vector<std::string> args;
    const char* argvLine;
  };
  const Case cases[] = {
      {{"--flag", "value"}, R"(argv:["--flag","value"])"},
      {{}, "argv:[]"},
      {{"--gapplication-service", "a b"}, R"(argv:["--gapplication-service","a b"])"},
  };
  for (const Case& c : cases) {
    GSubprocess* tovra = startTovra(c.args, "bogus,quitApp");
    ASSERT_NE(tovra, nullptr);
    int status = -1;
    std::string out = finish(tovra, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, std::string(c.argvLine) + "\nreply bogus not_implemented\nreply quitApp success\n");
  }
}

// Non-unique: a second start at the same time is its own process, not a hand-over to the first.
TEST(TovraProcess, TwoStartsAreTwoIndependentProcesses) {
  GSubprocess* first = startTovra({"first"}, "quitApp");
  GSubprocess* second = startTovra({"second"}, "quitApp");
  ASSERT_TRUE(first && second);
  int firstStatus = -1, secondStatus = -1;
  std::string firstOut = finish(first, &firstStatus);
  std::string secondOut = finish(second, &secondStatus);
  EXPECT_EQ(firstStatus, 0);
  EXPECT_EQ(secondStatus, 0);
  EXPECT_EQ(firstOut, "argv:[\"first\"]\nreply quitApp success\n");
  EXPECT_EQ(secondOut, "argv:[\"second\"]\nreply quitApp success\n");
}

}  // namespace
