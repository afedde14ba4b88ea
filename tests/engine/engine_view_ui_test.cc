#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "engine/engine_view.h"

namespace tovra {
namespace {

const std::string kTestApp = TOVRA_BINARY_DIR "/lib/libtovra_engine_test_app.so";

bool iterateUntil(const std::function<bool()>& done, int seconds = 10) {
  gint64 deadline = g_get_monotonic_time() + seconds * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  return done();
}

void drain() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// A view inside an offscreen window, so that it can be realised without showing anything.
struct HostedView {
  explicit HostedView(const EngineProject& project) : view(engine_view_new(project)) {
    window = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect_swapped(view, "first-frame", G_CALLBACK(+[](int* count) { ++*count; }), &firstFrames);
  }
  ~HostedView() { gtk_widget_destroy(window); }

  std::string childText() const {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(view));
    return child && GTK_IS_LABEL(child) ? gtk_label_get_text(GTK_LABEL(child)) : "";
  }

  GtkWidget* window;
  EngineView* view;
  int firstFrames = 0;
};

TEST(EngineView, EmitsFirstFrameOnceAndOnlyFromAnIdle) {
  HostedView hosted{EngineProject()};
  EngineHost* host = engine_view_get_host(hosted.view);
  host->first_frame_ready();
  host->first_frame_ready();
  EXPECT_EQ(hosted.firstFrames, 0) << "emitted inside first_frame_ready()";
  drain();
  EXPECT_EQ(hosted.firstFrames, 1);
  host->first_frame_ready();
  drain();
  EXPECT_EQ(hosted.firstFrames, 1);
}

TEST(EngineView, StartsTheAppAfterRealisationWithItsArguments) {
  g_unsetenv("TOVRA_TEST_APP_FIRST_FRAME_DELAY_MS");
  EngineProject project;
  project.set_app_library_path(kTestApp);
  project.set_entrypoint_arguments({"--flag", "value"});
  HostedView hosted(project);

  drain();
  EXPECT_EQ(gtk_bin_get_child(GTK_BIN(hosted.view)), nullptr) << "started before realisation";
  gtk_widget_realize(GTK_WIDGET(hosted.view));
  EXPECT_EQ(gtk_bin_get_child(GTK_BIN(hosted.view)), nullptr) << "started inside realize, before the runner set up";

  ASSERT_TRUE(iterateUntil([&] { return hosted.firstFrames > 0; }));
  EXPECT_EQ(hosted.childText(), R"(argv:["--flag","value"])");
  EXPECT_EQ(hosted.firstFrames, 1);
}

TEST(EngineView, ShowsWhyTheAppCouldNotStart) {
  struct Case {
    std::string library;
    std::string reasonContains;
  };
  const Case cases[] = {
      {"/nonexistent/libtovra_app.so", "/nonexistent/libtovra_app.so"},
      {TOVRA_BINARY_DIR "/engine/libtovra_engine.so", "no entry point tovra_app_main"},
  };
  for (const Case& c : cases) {
    EngineProject project;
    project.set_app_library_path(c.library);
    HostedView hosted(project);
    gtk_widget_realize(GTK_WIDGET(hosted.view));
    ASSERT_TRUE(iterateUntil([&] { return hosted.firstFrames > 0; })) << c.library;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(hosted.view));
    ASSERT_NE(child, nullptr) << c.library;
    EXPECT_STREQ(gtk_widget_get_name(child), "engine-start-error");
    EXPECT_NE(hosted.childText().find(c.reasonContains), std::string::npos) << hosted.childText();
  }
}

// Until the app's widgets cover it, the view shows its background colour (around the app's label here).
TEST(EngineView, PaintsItsBackgroundColour) {
  EngineProject project;
  project.set_app_library_path(kTestApp);
  HostedView hosted(project);
  gtk_widget_set_size_request(GTK_WIDGET(hosted.view), 200, 200);
  GdkRGBA red{1, 0, 0, 1};
  engine_view_set_background_color(hosted.view, &red);
  gtk_widget_show_all(hosted.window);
  ASSERT_TRUE(iterateUntil([&] { return hosted.firstFrames > 0; }));
  // Lay out now rather than waiting for the frame clock to do it.
  GtkAllocation allocation{0, 0, 200, 200};
  gtk_widget_size_allocate(GTK_WIDGET(hosted.view), &allocation);

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(GTK_WIDGET(hosted.view), cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const uint8_t* row = cairo_image_surface_get_data(surface) + 2 * cairo_image_surface_get_stride(surface);
  uint32_t corner = reinterpret_cast<const uint32_t*>(row)[2];
  cairo_surface_destroy(surface);
  EXPECT_EQ(corner, 0xffff0000u);
}

// The runner quits once `done` has run: at once without a handler, only when the handler says so with
// one, never twice, and also when the handler fails.
TEST(EngineView, ShutdownEndsOnceWhenTheAppSaysItIsDone) {
  struct Case {
    const char* handler;
    int doneAtRequest;
    int doneLater;
  };
  const Case cases[] = {{"none", 1, 1}, {"answers later", 0, 1}, {"answers twice", 1, 1}, {"throws", 1, 1}};
  for (const Case& c : cases) {
    HostedView hosted{EngineProject()};
    EngineHost* host = engine_view_get_host(hosted.view);
    const std::string handler = c.handler;
    std::function<void()> kept;
    if (handler == "answers later") host->set_shutdown_handler([&kept](std::function<void()> done) { kept = done; });
    if (handler == "answers twice") {
      host->set_shutdown_handler([](std::function<void()> done) {
        done();
        done();
      });
    }
    if (handler == "throws")
      host->set_shutdown_handler([](std::function<void()>) { throw std::runtime_error("broken"); });

    int quits = 0;
    engine_view_request_shutdown(hosted.view, [&quits] { ++quits; });
    EXPECT_EQ(quits, c.doneAtRequest) << c.handler;
    if (kept) {
      kept();
      kept();
    }
    EXPECT_EQ(quits, c.doneLater) << c.handler;
  }
}

}  // namespace
}  // namespace tovra
