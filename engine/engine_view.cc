#include "engine/engine_view.h"

#include <dlfcn.h>

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {
constexpr char kEntryPoint[] = "tovra_app_main";

guint firstFrameSignal = 0;
}  // namespace

struct _EngineView {
  GtkBin parent_instance;

  tovra::EngineProject* project;
  std::shared_ptr<tovra::BinaryMessenger>* messenger;
  tovra::PluginRegistry* registry;
  tovra::EngineHost* host;
  GdkRGBA background;
  gboolean engine_started;
  gboolean first_frame_requested;
  guint start_source;
  guint first_frame_source;
};

G_DEFINE_TYPE(EngineView, engine_view, GTK_TYPE_BIN)

namespace {

gboolean emitFirstFrame(gpointer data) {
  EngineView* self = ENGINE_VIEW(data);
  self->first_frame_source = 0;
  g_signal_emit(self, firstFrameSignal, 0);
  return G_SOURCE_REMOVE;
}

// Without a running app the window would stay hidden forever; say what went wrong instead.
void showStartFailure(EngineView* self, const std::string& reason) {
  g_warning("Could not start the app library: %s", reason.c_str());
  std::string text = "Tovra could not start.\n\n" + reason;
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_widget_set_name(label, "engine-start-error");
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_selectable(GTK_LABEL(label), TRUE);
  self->host->set_root_widget(label);
  self->host->first_frame_ready();
}

// Runs from an idle after realisation, so that the runner has registered its plugins and channels
// before the app's first line runs.
gboolean startEngine(gpointer data) {
  EngineView* self = ENGINE_VIEW(data);
  self->start_source = 0;
  const std::string& path = self->project->app_library_path();
  // The library stays loaded for the life of the process: its code may still be on the stack of
  // callbacks and threads it started.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    showStartFailure(self, reason ? reason : ("cannot load " + path));
    return G_SOURCE_REMOVE;
  }
  auto entry = reinterpret_cast<TovraAppMainFunc>(dlsym(library, kEntryPoint));
  if (!entry) {
    showStartFailure(self, path + " has no entry point " + kEntryPoint);
    return G_SOURCE_REMOVE;
  }
  std::vector<const char*> argv;
  for (const auto& argument : self->project->entrypoint_arguments()) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  try {
    entry(self->host, int(argv.size() - 1), argv.data());
  } catch (const std::exception& e) {
    showStartFailure(self, std::string("the app failed to start: ") + e.what());
  } catch (...) {
    showStartFailure(self, "the app failed to start");
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

namespace tovra {

std::shared_ptr<BinaryMessenger> EngineHost::messenger() const { return engine_view_get_messenger(_view); }

void EngineHost::set_root_widget(GtkWidget* widget) {
  GtkBin* bin = GTK_BIN(_view);
  if (GtkWidget* old = gtk_bin_get_child(bin)) gtk_container_remove(GTK_CONTAINER(_view), old);
  if (widget) {
    gtk_widget_show(widget);
    gtk_container_add(GTK_CONTAINER(_view), widget);
  }
}

void EngineHost::first_frame_ready() {
  if (_view->first_frame_requested) return;
  _view->first_frame_requested = TRUE;
  _view->first_frame_source = g_idle_add(emitFirstFrame, _view);
}

GtkWidget* EngineHost::view() const { return GTK_WIDGET(_view); }

}  // namespace tovra

static void engine_view_realize(GtkWidget* widget) {
  GTK_WIDGET_CLASS(engine_view_parent_class)->realize(widget);
  EngineView* self = ENGINE_VIEW(widget);
  if (!self->engine_started) {
    self->engine_started = TRUE;
    self->start_source = g_idle_add(startEngine, self);
  }
}

static gboolean engine_view_draw(GtkWidget* widget, cairo_t* cr) {
  EngineView* self = ENGINE_VIEW(widget);
  gdk_cairo_set_source_rgba(cr, &self->background);
  cairo_paint(cr);
  return GTK_WIDGET_CLASS(engine_view_parent_class)->draw(widget, cr);
}

static void engine_view_dispose(GObject* object) {
  EngineView* self = ENGINE_VIEW(object);
  g_clear_handle_id(&self->start_source, g_source_remove);
  g_clear_handle_id(&self->first_frame_source, g_source_remove);
  G_OBJECT_CLASS(engine_view_parent_class)->dispose(object);
}

static void engine_view_finalize(GObject* object) {
  EngineView* self = ENGINE_VIEW(object);
  delete std::exchange(self->host, nullptr);
  delete std::exchange(self->registry, nullptr);
  delete std::exchange(self->messenger, nullptr);
  delete std::exchange(self->project, nullptr);
  G_OBJECT_CLASS(engine_view_parent_class)->finalize(object);
}

static void engine_view_class_init(EngineViewClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = engine_view_dispose;
  G_OBJECT_CLASS(klass)->finalize = engine_view_finalize;
  GTK_WIDGET_CLASS(klass)->realize = engine_view_realize;
  GTK_WIDGET_CLASS(klass)->draw = engine_view_draw;
  firstFrameSignal = g_signal_new("first-frame", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                                  nullptr, nullptr, G_TYPE_NONE, 0);
}

static void engine_view_init(EngineView* self) {
  self->messenger = new std::shared_ptr<tovra::BinaryMessenger>(std::make_shared<tovra::BinaryMessenger>());
  self->registry = new tovra::PluginRegistry(*self->messenger, GTK_WIDGET(self));
  self->host = new tovra::EngineHost(self);
  self->background = GdkRGBA{0, 0, 0, 1};
}

EngineView* engine_view_new(const tovra::EngineProject& project) {
  EngineView* self = ENGINE_VIEW(g_object_new(ENGINE_TYPE_VIEW, nullptr));
  self->project = new tovra::EngineProject(project);
  return self;
}

void engine_view_set_background_color(EngineView* view, const GdkRGBA* color) {
  view->background = *color;
  gtk_widget_queue_draw(GTK_WIDGET(view));
}

std::shared_ptr<tovra::BinaryMessenger> engine_view_get_messenger(EngineView* view) { return *view->messenger; }

tovra::PluginRegistry* engine_view_get_registry(EngineView* view) { return view->registry; }

tovra::EngineHost* engine_view_get_host(EngineView* view) { return view->host; }

void engine_view_request_shutdown(EngineView* view, std::function<void()> done) {
  auto pending = std::make_shared<std::function<void()>>(std::move(done));
  auto finish = [pending] {
    if (auto once = std::exchange(*pending, nullptr)) once();
  };
  // A copy: the handler may replace itself while it runs.
  tovra::EngineHost::ShutdownHandler handler = view->host->shutdown_handler();
  if (!handler) return finish();
  try {
    handler(finish);
  } catch (const std::exception& e) {
    g_warning("The app failed to shut down: %s", e.what());
    finish();
  } catch (...) {
    g_warning("The app failed to shut down");
    finish();
  }
}
