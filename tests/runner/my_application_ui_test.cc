// The runner's application hosted in the test process, with the stand-in app library.
#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_view.h"
#include "engine/method_channel.h"
#include "runner/my_application.h"
#include "runner/window_title.h"
#include "tests/runner/private_x_server.h"
#include "tests/support/test_env.h"

namespace {

bool iterateUntil(const std::function<bool()>& done, int seconds = 10) {
  gint64 deadline = g_get_monotonic_time() + seconds * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  return done();
}

// Starts the application as g_application_run would, without running its main loop.
class StartedApplication {
 public:
  StartedApplication(const char* library, std::vector<std::string> args) {
    g_setenv("TOVRA_APP_LIBRARY", library, TRUE);
    _app = my_application_new();
    std::vector<gchar*> argv{const_cast<gchar*>("tovra")};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    gchar** arguments = g_strdupv(argv.data());
    G_APPLICATION_GET_CLASS(_app)->local_command_line(G_APPLICATION(_app), &arguments, &exitStatus);
    g_strfreev(arguments);
  }
  ~StartedApplication() {
    for (GList* w = gtk_application_get_windows(GTK_APPLICATION(_app)); w;
         w = gtk_application_get_windows(GTK_APPLICATION(_app)))
      gtk_widget_destroy(GTK_WIDGET(w->data));
    g_object_unref(_app);
    g_unsetenv("TOVRA_APP_LIBRARY");
  }

  GtkWindow* window() const {
    GList* windows = gtk_application_get_windows(GTK_APPLICATION(_app));
    return windows ? GTK_WINDOW(windows->data) : nullptr;
  }
  EngineView* view() const { return ENGINE_VIEW(gtk_bin_get_child(GTK_BIN(window()))); }
  GtkWidget* content() const { return gtk_bin_get_child(GTK_BIN(view())); }
  bool shown() const { return gtk_widget_get_visible(GTK_WIDGET(window())); }

  int exitStatus = -1;

 private:
  MyApplication* _app;
};

TEST(MyApplication, BuildsAHiddenWindowThatAppearsAtTheAppsFirstFrame) {
  g_setenv("TOVRA_TEST_APP_FIRST_FRAME_DELAY_MS", "300", TRUE);
  StartedApplication app(TOVRA_BINARY_DIR "/lib/libtovra_engine_test_app.so", {"--flag", "value"});
  EXPECT_EQ(app.exitStatus, 0);
  GtkWindow* window = app.window();
  ASSERT_NE(window, nullptr);

  EXPECT_STREQ(gtk_window_get_title(window), "Tovra");
  EXPECT_EQ(gtk_window_get_titlebar(window), nullptr) << "openbox decorates the window itself";
  int width = 0, height = 0;
  gtk_window_get_default_size(window, &width, &height);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
  gtk_widget_get_size_request(GTK_WIDGET(window), &width, &height);
  EXPECT_EQ(width, 960);
  EXPECT_EQ(height, 700);

  std::vector<std::string> plugins;
  for (const auto& r : engine_view_get_registry(app.view())->registrations()) {
    plugins.push_back(r.plugin_name);
    EXPECT_TRUE(r.released) << r.plugin_name;
  }
  EXPECT_EQ(plugins, (std::vector<std::string>{"DeepLinksPlugin", "DesktopUpdaterPlugin", "FileDialogsPlugin",
                                               "TimeZonePlugin", "CrashReportingPlugin", "TrayPlugin",
                                               "OpenUrlPlugin"}));

  // Realised (the engine runs) but not mapped, before and after the app's entry point.
  EXPECT_TRUE(gtk_widget_get_realized(GTK_WIDGET(window)));
  EXPECT_FALSE(gtk_widget_get_mapped(GTK_WIDGET(window)));
  ASSERT_TRUE(iterateUntil([&] { return app.content() != nullptr; }));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(app.content())), R"(argv:["--flag","value"])");
  EXPECT_FALSE(gtk_widget_get_mapped(GTK_WIDGET(window)));
  EXPECT_FALSE(gdk_window_is_visible(gtk_widget_get_window(GTK_WIDGET(window))));

  ASSERT_TRUE(iterateUntil([&] { return app.shown(); }));
  EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(window)));
  g_unsetenv("TOVRA_TEST_APP_FIRST_FRAME_DELAY_MS");
}

TEST(MyApplication, AnswersOnTheWindowChannel) {
  StartedApplication app(TOVRA_BINARY_DIR "/lib/libtovra_engine_test_app.so", {});
  ASSERT_TRUE(iterateUntil([&] { return app.shown(); }));
  tovra::MethodChannel client(engine_view_get_messenger(app.view()), "io.tovra/window");
  auto callOnce = [&client](const char* method) {
    std::optional<tovra::MethodResponse> got;
    client.invoke_method(method, {}, [&got](tovra::MethodResponse r) { got = std::move(r); });
    return got;
  };

  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(app.content())), "argv:[]");
  EXPECT_EQ(callOnce("getactivewindow")->kind, tovra::MethodResponse::Kind::not_implemented);
  EXPECT_EQ(callOnce("")->kind, tovra::MethodResponse::Kind::not_implemented);

  gtk_widget_hide(GTK_WIDGET(app.window()));
  auto shown = callOnce("showWindow");
  EXPECT_TRUE(shown->ok());
  EXPECT_TRUE(shown->value.is_null());
  EXPECT_TRUE(app.shown());

  auto active = callOnce("getActiveWindow");
  ASSERT_TRUE(active);
  if (active->ok()) {
    const auto& reply = active->value.get<tovra::EncodableMap>();
    EXPECT_EQ(*reply.find("bundleId"), tovra::EncodableValue("Unknown"));
  } else {
    EXPECT_EQ(active->error_code, "UNAVAILABLE");
  }
}

TEST(MyApplication, ShowsTheWindowWithAnErrorWhenTheAppLibraryCannotLoad) {
  StartedApplication app("/nonexistent/libtovra_app.so", {});
  ASSERT_TRUE(iterateUntil([&] { return app.shown(); })) << "a failed start must not leave the window hidden";
  GtkWidget* content = app.content();
  ASSERT_TRUE(GTK_IS_LABEL(content));
  EXPECT_NE(std::string(gtk_label_get_text(GTK_LABEL(content))).find("/nonexistent/libtovra_app.so"),
            std::string::npos);
}

// An app that never says it has finished shutting down must not keep the program from quitting.
TEST(MyApplication, QuitsWhenTheAppNeverFinishesShuttingDown) {
  tovra::testing::ScopedEnv library("TOVRA_APP_LIBRARY", TOVRA_BINARY_DIR "/lib/libtovra_engine_test_app.so");
  tovra::testing::ScopedEnv handler("TOVRA_TEST_APP_SHUTDOWN", "never");
  MyApplication* app = my_application_new();
  my_application_set_shutdown_watchdog(app, 200);
  struct State {
    MyApplication* app;
    bool asked = false;
    bool failsafe = false;
  } state{app};
  // Asks once, when the window is up (the app's handler is in place by then).
  g_timeout_add(20, +[](gpointer data) -> gboolean {
    auto* s = static_cast<State*>(data);
    GList* windows = gtk_application_get_windows(GTK_APPLICATION(s->app));
    if (!windows || !gtk_widget_get_visible(GTK_WIDGET(windows->data))) return G_SOURCE_CONTINUE;
    s->asked = true;
    my_application_request_quit(s->app);
    return G_SOURCE_REMOVE;
  }, &state);
  guint failsafe = g_timeout_add_seconds(30, +[](gpointer data) -> gboolean {
    auto* s = static_cast<State*>(data);
    s->failsafe = true;
    g_application_quit(G_APPLICATION(s->app));
    return G_SOURCE_REMOVE;
  }, &state);

  ::testing::internal::CaptureStdout();
  char program[] = "tovra";
  char* argv[] = {program, nullptr};
  const int status = g_application_run(G_APPLICATION(app), 1, argv);
  const std::string out = ::testing::internal::GetCapturedStdout();
  if (!state.failsafe) g_source_remove(failsafe);

  EXPECT_TRUE(state.asked);
  EXPECT_FALSE(state.failsafe) << "only the test's own time limit ended the run";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "argv:[]\nshutdown requested\n");
  for (GList* w = gtk_application_get_windows(GTK_APPLICATION(app)); w; w = gtk_application_get_windows(GTK_APPLICATION(app)))
    gtk_widget_destroy(GTK_WIDGET(w->data));
  g_object_unref(app);
}

// A window manager names itself through the check window on the root; a fake one is enough.
void pretendWindowManager(PrivateXServer& x, const char* name) {
  Window check = x.createWindow(false);
  long id = long(check);
  Atom supporting = x.atom("_NET_SUPPORTING_WM_CHECK");
  XChangeProperty(x.display(), x.root(), supporting, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&id), 1);
  XChangeProperty(x.display(), check, supporting, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&id), 1);
  x.setUtf8(check, "_NET_WM_NAME", name);
  x.sync();
}

TEST(WindowTitle, UsesAHeaderBarOnlyUnderGnomeShell) {
  struct Case {
    const char* windowManager;
    bool headerBar;
  };
  const Case cases[] = {{"GNOME Shell", true}, {"Openbox", false}, {"GNOME Shell 2", false}};
  for (const Case& c : cases) {
    PrivateXServer x;
    ASSERT_TRUE(x.ok());
    pretendWindowManager(x, c.windowManager);
    GdkDisplay* display = gdk_display_open(x.name().c_str());
    ASSERT_NE(display, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_screen(GTK_WINDOW(window), gdk_display_get_default_screen(display));

    apply_window_title(GTK_WINDOW(window));
    GtkWidget* titlebar = gtk_window_get_titlebar(GTK_WINDOW(window));
    if (c.headerBar) {
      ASSERT_TRUE(titlebar && GTK_IS_HEADER_BAR(titlebar)) << c.windowManager;
      EXPECT_STREQ(gtk_header_bar_get_title(GTK_HEADER_BAR(titlebar)), "Tovra");
      EXPECT_TRUE(gtk_header_bar_get_show_close_button(GTK_HEADER_BAR(titlebar)));
      EXPECT_TRUE(gtk_widget_get_visible(titlebar));
    } else {
      EXPECT_EQ(titlebar, nullptr) << c.windowManager;
      EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Tovra");
    }
    gtk_widget_destroy(window);
    gdk_display_close(display);
  }
}

}  // namespace
