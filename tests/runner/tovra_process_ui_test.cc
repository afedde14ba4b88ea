// The real `tovra` program with the stand-in app library (see engine/testing/test_app.cc).
#include <gtest/gtest.h>
#include <gio/gio.h>

#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/desktop_windows.h"
#include "tests/support/program_run.h"
#include "tests/support/test_env.h"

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

// A `tovra` with the stand-in app, its output in the test's directory.
class Runs : public ::testing::Test {
 protected:
  std::unique_ptr<tovra::testing::ProgramRun> run(const std::vector<std::string>& args,
                                                  std::map<std::string, std::string> environment = {}) {
    std::vector<std::string> argv{TOVRA_BINARY_DIR "/tovra"};
    argv.insert(argv.end(), args.begin(), args.end());
    environment.emplace("TOVRA_APP_LIBRARY", TOVRA_BINARY_DIR "/lib/libtovra_engine_test_app.so");
    return std::make_unique<tovra::testing::ProgramRun>(argv, environment, dir / ("run" + std::to_string(++runs)));
  }
  tovra::testing::TempDir dir;
  tovra::testing::DesktopWindows desktop;
  int runs = 0;
};

using SecondStart = Runs;

// Two programs would each sample the active window into the same records, storing every minute twice. A
// later start gives the running one what it carries and ends, before loading an app of its own.
TEST_F(SecondStart, HandsOverToTheRunningProgramInsteadOfTrackingAgain) {
  ASSERT_TRUE(desktop.ok());
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string firstPrints;  // what the running app prints after its start
    bool presents;            // the running window comes to the front
  };
  const Case cases[] = {
      {"plain start", {}, "", true},
      {"start with other arguments", {"--flag", "value"}, "", true},
      {"start with a sign-in link", {"iotovradev://login-callback?code=abc"},
       "link iotovradev://login-callback?code=abc\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = run({}, {{"TOVRA_TEST_APP_SHUTDOWN", "answer"}});
    auto window = desktop.waitForWindowOf(first->pid());
    ASSERT_TRUE(window) << "the window never appeared";
    ASSERT_TRUE(first->waitForOutput("argv:[]\n"));
    const auto other = desktop.open("Other", "another program");
    ASSERT_TRUE(desktop.focus(other));

    auto second = run(c.args);
    ASSERT_TRUE(second->waitForExit(30)) << "the second start kept running: " << second->output();
    EXPECT_EQ(second->exitStatus(), 0) << second->errors();
    EXPECT_EQ(second->output(), "") << "the second start loaded an app of its own";
    EXPECT_TRUE(tovra::testing::pumpUntil([&] { return first->output() == "argv:[]\n" + c.firstPrints; }, 10))
        << first->output();
    if (c.presents) {
      EXPECT_TRUE(tovra::testing::pumpUntil([&] { return desktop.activeWindow() == *window; }, 10))
          << "the running window did not come to the front";
    }
    EXPECT_FALSE(first->ended()) << "the running program was disturbed";

    first->sendSignal(SIGTERM);
    ASSERT_TRUE(first->waitForExit(30));
    EXPECT_EQ(first->exitStatus(), 0);
    EXPECT_EQ(first->output(), "argv:[]\n" + c.firstPrints + "shutdown requested\nshutdown done\n");
  }
}

// A running program that never takes links (here: the test, holding the application's name): the link
// cannot go anywhere, and a program of its own would track twice, so the start says so and ends.
TEST_F(SecondStart, ALinkTheRunningProgramDoesNotTakeIsReportedAndItsWindowAskedFor) {
  GApplication* running = g_application_new("io.tovra", G_APPLICATION_DEFAULT_FLAGS);
  int activations = 0;
  g_signal_connect_swapped(running, "activate", G_CALLBACK(+[](int* count) { ++*count; }), &activations);
  ASSERT_TRUE(g_application_register(running, nullptr, nullptr));
  ASSERT_FALSE(g_application_get_is_remote(running)) << "another program holds the name";

  auto second = run({"iotovradev://login-callback?code=abc"});
  ASSERT_TRUE(second->waitForExit(30)) << second->output();
  EXPECT_EQ(second->exitStatus(), 1);
  EXPECT_NE(second->errors().find("The running program did not take the link"), std::string::npos) << second->errors();
  EXPECT_EQ(second->output(), "") << "the second start loaded an app of its own";
  EXPECT_TRUE(tovra::testing::pumpUntil([&] { return activations == 1; }, 10));
  g_object_unref(running);
}

// A program that is ending (its window already gone) cannot show itself again: the start runs its own.
TEST_F(SecondStart, RunsItsOwnProgramWhileTheRunningOneIsEnding) {
  ASSERT_TRUE(desktop.ok());
  auto first = run({}, {{"TOVRA_TEST_APP_SHUTDOWN", "never"}});
  auto window = desktop.waitForWindowOf(first->pid());
  ASSERT_TRUE(window);
  desktop.close(*window);
  ASSERT_TRUE(first->waitForOutput("shutdown requested"));

  auto second = run({}, {{"TOVRA_TEST_APP_CALLS", "quitApp"}});
  ASSERT_TRUE(second->waitForExit(30)) << second->output();
  EXPECT_EQ(second->exitStatus(), 0) << second->errors();
  EXPECT_EQ(second->output(), "argv:[]\nreply quitApp success\n");
}

// Holds the application's name on a bus connection of its own, as a running program does, and fails a
// start's call for its actions with `error`: having given the name up first when it `quits` (as a
// program that quits at that moment does), else keeping it (as a hung one does, whose call times out).
// `whenGone` runs after the name is given up, before the failure is answered.
class OwnerFailingTheCall {
 public:
  OwnerFailingTheCall(GQuark domain, int code, bool quits, std::function<void()> whenGone = {})
      : _domain(domain), _code(code), _quits(quits), _whenGone(std::move(whenGone)) {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    _bus = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    if (!_bus) return;
    _node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.gtk.Actions'><method name='DescribeAll'>"
        "<arg type='a{s(bgav)}' direction='out'/></method></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable{&OwnerFailingTheCall::onCall, nullptr, nullptr, {}};
    _object = g_dbus_connection_register_object(_bus, "/io/tovra", _node->interfaces[0], &vtable, this, nullptr, nullptr);
    _owns = nameCall("RequestName", g_variant_new("(su)", "io.tovra", 4u /* do not queue */)) == 1;
  }
  ~OwnerFailingTheCall() {
    if (!_bus) return;
    if (_object) g_dbus_connection_unregister_object(_bus, _object);
    g_dbus_connection_close_sync(_bus, nullptr, nullptr);
    g_object_unref(_bus);
    g_dbus_node_info_unref(_node);
  }

  bool owns() const { return _owns; }
  int calls = 0;

 private:
  guint32 nameCall(const char* method, GVariant* parameters) {
    GVariant* reply = g_dbus_connection_call_sync(_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, parameters, G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    guint32 result = 0;
    if (reply) g_variant_get(reply, "(u)", &result);
    if (reply) g_variant_unref(reply);
    return result;
  }

  static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                     GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<OwnerFailingTheCall*>(data);
    ++self->calls;
    if (self->_quits) {
      self->nameCall("ReleaseName", g_variant_new("(s)", "io.tovra"));
      self->_owns = false;
      if (self->_whenGone) self->_whenGone();
    }
    // Sent under its D-Bus name (or, for a GIO error, GDBus's name for it) and read back as this error.
    g_dbus_method_invocation_return_error_literal(invocation, self->_domain, self->_code, "the call failed");
  }

  GQuark _domain;
  int _code;
  bool _quits;
  std::function<void()> _whenGone;
  GDBusConnection* _bus = nullptr;
  GDBusNodeInfo* _node = nullptr;
  guint _object = 0;
  bool _owns = false;
};

// The running program quits between a start's request for the name and its call to the owner: the start
// tries once more, and then runs its own program when the name is free, or hands over to the program
// that took it meanwhile. An owner that is there but does not answer in time is not tried again: a
// second call would wait as long again before the start fails.
TEST_F(SecondStart, AStartTriesOnceMoreOnlyWhenTheOwnerItCalledWentAway) {
  enum class Then { runsItsOwn, handsOverToTheNext, fails };
  struct Case {
    const char* name;
    GQuark domain;
    int code;
    bool quits;
    Then then;
  };
  const Case cases[] = {
      {"quit without answering, the name free then", G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY, true, Then::runsItsOwn},
      {"quit without answering, another took the name", G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY, true,
       Then::handsOverToTheNext},
      {"gone before the call arrived", G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN, true, Then::runsItsOwn},
      {"gone before the call arrived, no activation", G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER, true,
       Then::runsItsOwn},
      {"hung: the call timed out", G_IO_ERROR, G_IO_ERROR_TIMED_OUT, false, Then::fails},
      {"hung: the bus timed the call out", G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT, false, Then::fails},
      {"hung: timed out, as the bus names it", G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT, false, Then::fails},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GApplication* next = nullptr;
    int activations = 0;
    OwnerFailingTheCall owner(c.domain, c.code, c.quits, [&] {
      if (c.then != Then::handsOverToTheNext) return;
      next = g_application_new("io.tovra", G_APPLICATION_DEFAULT_FLAGS);
      g_signal_connect_swapped(next, "activate", G_CALLBACK(+[](int* count) { ++*count; }), &activations);
      g_application_register(next, nullptr, nullptr);
    });
    ASSERT_TRUE(owner.owns()) << "another program holds the name";

    auto start = run({}, {{"TOVRA_TEST_APP_CALLS", "quitApp"}});
    ASSERT_TRUE(start->waitForExit(30)) << start->output();
    EXPECT_EQ(owner.calls, 1);
    switch (c.then) {
      case Then::runsItsOwn:
        EXPECT_EQ(start->exitStatus(), 0) << start->errors();
        EXPECT_EQ(start->output(), "argv:[]\nreply quitApp success\n") << "the start ran no program";
        break;
      case Then::handsOverToTheNext:
        EXPECT_EQ(start->exitStatus(), 0) << start->errors();
        EXPECT_EQ(start->output(), "") << "the start loaded an app of its own";
        EXPECT_TRUE(tovra::testing::pumpUntil([&] { return activations == 1; }, 10));
        break;
      case Then::fails:
        EXPECT_EQ(start->exitStatus(), 1) << start->errors();
        EXPECT_EQ(start->output(), "") << "the start loaded an app of its own";
        EXPECT_NE(start->errors().find("Failed to register"), std::string::npos) << start->errors();
        break;
    }
    if (next) g_object_unref(next);
  }
}

// Quit and start again at once (as a restore asks): the new program must also take the sign-in links
// that later starts hand over, not leave them to the one that is ending, whose view still lives.
TEST_F(SecondStart, ALinkAfterAQuickRestartReachesTheNewProgramNotTheEndingOne) {
  ASSERT_TRUE(desktop.ok());
  auto ending = run({}, {{"TOVRA_TEST_APP_SHUTDOWN", "never"}});
  auto window = desktop.waitForWindowOf(ending->pid());
  ASSERT_TRUE(window);
  ASSERT_TRUE(ending->waitForOutput("argv:[]\n"));
  desktop.close(*window);
  ASSERT_TRUE(ending->waitForOutput("shutdown requested"));

  auto restarted = run({}, {{"TOVRA_TEST_APP_SHUTDOWN", "answer"}});
  ASSERT_TRUE(desktop.waitForWindowOf(restarted->pid()));
  ASSERT_TRUE(restarted->waitForOutput("argv:[]\n"));

  auto link = run({"iotovradev://login-callback?code=abc"});
  ASSERT_TRUE(link->waitForExit(30)) << link->output();
  EXPECT_EQ(link->exitStatus(), 0) << link->errors();
  EXPECT_TRUE(restarted->waitForOutput("link iotovradev://login-callback?code=abc\n", 15)) << restarted->output();
  EXPECT_EQ(ending->output().find("link "), std::string::npos) << "the ending program took the link";

  restarted->sendSignal(SIGTERM);
  ASSERT_TRUE(restarted->waitForExit(30));
}

// The stand-in app with the shutdown handler `handler` ("answer", "never", or "" for none).
class ShuttingDown : public Runs {
 protected:
  std::unique_ptr<tovra::testing::ProgramRun> start(const std::string& handler, const std::string& calls = "") {
    return run({}, {{"TOVRA_TEST_APP_SHUTDOWN", handler}, {"TOVRA_TEST_APP_CALLS", calls}});
  }
};

// Every way of asking the program to quit lets the app finish first (or quits at once without a
// handler), then ends the program normally rather than by the signal.
TEST_F(ShuttingDown, EveryQuitRequestGoesThroughTheAppsHandler) {
  ASSERT_TRUE(desktop.ok());
  struct Case {
    const char* trigger;
    const char* handler;
    const char* output;
  };
  const Case cases[] = {
      {"SIGTERM", "answer", "argv:[]\nshutdown requested\nshutdown done\n"},
      {"SIGINT", "answer", "argv:[]\nshutdown requested\nshutdown done\n"},
      {"SIGHUP", "answer", "argv:[]\nshutdown requested\nshutdown done\n"},
      {"quitApp", "answer", "argv:[]\nreply quitApp success\nshutdown requested\nshutdown done\n"},
      {"window close", "answer", "argv:[]\nshutdown requested\nshutdown done\n"},
      {"SIGTERM", "", "argv:[]\n"},
      {"window close", "", "argv:[]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.trigger) + " / handler " + (*c.handler ? c.handler : "none"));
    const std::string trigger = c.trigger;
    auto tovra = start(c.handler, trigger == "quitApp" ? "quitApp" : "");
    ASSERT_TRUE(tovra->started());
    // The app asks for quitApp itself at its first frame; otherwise the window shows it is up.
    std::optional<tovra::testing::DesktopWindows::WindowId> window;
    if (trigger != "quitApp") {
      window = desktop.waitForWindowOf(tovra->pid());
      ASSERT_TRUE(window) << "the window never appeared";
    }
    if (trigger == "SIGTERM") tovra->sendSignal(SIGTERM);
    if (trigger == "SIGINT") tovra->sendSignal(SIGINT);
    if (trigger == "SIGHUP") tovra->sendSignal(SIGHUP);
    if (trigger == "window close") desktop.close(*window);

    ASSERT_TRUE(tovra->waitForExit()) << tovra->output();
    EXPECT_EQ(tovra->exitStatus(), 0);
    EXPECT_EQ(tovra->output(), c.output);
  }
}

// The window goes at once, while the app finishes; asking again (a second Ctrl-C) does not wait for it.
TEST_F(ShuttingDown, HidesTheWindowAtOnceAndASecondRequestQuitsWithoutWaiting) {
  ASSERT_TRUE(desktop.ok());
  auto tovra = start("never");
  auto window = desktop.waitForWindowOf(tovra->pid());
  ASSERT_TRUE(window);
  desktop.close(*window);
  ASSERT_TRUE(tovra->waitForOutput("shutdown requested"));
  EXPECT_TRUE(tovra::testing::pumpUntil([&] { return !desktop.isShown(*window); }, 10)) << "the window stayed";
  EXPECT_FALSE(tovra->ended());

  tovra->sendSignal(SIGINT);
  ASSERT_TRUE(tovra->waitForExit(10)) << "the second request waited for the app";
  EXPECT_EQ(tovra->exitStatus(), 0);
  EXPECT_EQ(tovra->output(), "argv:[]\nshutdown requested\n");
}

}  // namespace
