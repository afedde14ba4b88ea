#include "runner/my_application.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>

#include <csignal>
#include <memory>
#include <utility>

#include "engine/engine_project.h"
#include "engine/engine_view.h"
#include "engine/method_channel.h"
#include "runner/app_identity.h"
#include "runner/plugins/deep_links_plugin.h"
#include "runner/plugins/native_plugins.h"
#include "runner/window_channel.h"
#include "runner/window_title.h"

namespace {
constexpr guint kShutdownWatchdogMs = 15000;
constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
}  // namespace

struct _MyApplication {
  GtkApplication parent_instance;
  // The command-line arguments after the program name, for the app library's entry point.
  char** entrypoint_arguments;
  tovra::MethodChannel* window_channel;
  EngineView* view;  // weak: the window owns it
  gboolean first_frame_shown;
  gboolean shutting_down;
  guint shutdown_watchdog_ms;
  guint shutdown_watchdog;
  guint signal_sources[G_N_ELEMENTS(kQuitSignals)];
};

G_DEFINE_TYPE(MyApplication, my_application, GTK_TYPE_APPLICATION)

static void quit_now(MyApplication* self) {
  g_clear_handle_id(&self->shutdown_watchdog, g_source_remove);
  g_application_quit(G_APPLICATION(self));
}

static gboolean shutdown_watchdog_cb(gpointer data) {
  MyApplication* self = MY_APPLICATION(data);
  self->shutdown_watchdog = 0;
  g_warning("The app did not finish shutting down in time; quitting without it");
  quit_now(self);
  return G_SOURCE_REMOVE;
}

// A start while this instance is ending runs a program of its own rather than handing over to this one.
static void release_application_name(MyApplication* self) {
  GApplication* application = G_APPLICATION(self);
  GDBusConnection* bus = g_application_get_dbus_connection(application);
  if (!bus || g_application_get_is_remote(application)) return;
  g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
                         g_variant_new("(s)", g_application_get_application_id(application)), G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

void my_application_request_quit(MyApplication* self) {
  if (self->shutting_down || !self->view) {
    quit_now(self);
    return;
  }
  self->shutting_down = TRUE;
  release_application_name(self);
  for (GList* w = gtk_application_get_windows(GTK_APPLICATION(self)); w; w = w->next)
    gtk_widget_hide(GTK_WIDGET(w->data));
  self->shutdown_watchdog = g_timeout_add(self->shutdown_watchdog_ms, shutdown_watchdog_cb, self);
  // The app may answer after the application is gone (a test that drops it early).
  std::shared_ptr<GWeakRef> weak(new GWeakRef, [](GWeakRef* ref) {
    g_weak_ref_clear(ref);
    delete ref;
  });
  g_weak_ref_init(weak.get(), self);
  engine_view_request_shutdown(self->view, [weak] {
    if (gpointer app = g_weak_ref_get(weak.get())) {
      quit_now(MY_APPLICATION(app));
      g_object_unref(app);
    }
  });
}

void my_application_set_shutdown_watchdog(MyApplication* self, guint milliseconds) {
  self->shutdown_watchdog_ms = milliseconds;
}

static gboolean quit_signal_cb(gpointer data) {
  my_application_request_quit(MY_APPLICATION(data));
  return G_SOURCE_CONTINUE;  // a second signal quits at once
}

// Closing the window quits the program. (A tray that keeps it running would hide the window here.)
static gboolean window_delete_cb(GtkWidget* window, GdkEvent* event, MyApplication* self) {
  my_application_request_quit(self);
  return TRUE;  // the window stays, hidden, until the app has finished
}

// The window stays hidden until the app has built its first screen.
static void first_frame_cb(MyApplication* self, EngineView* view) {
  self->first_frame_shown = TRUE;
  gtk_widget_show(gtk_widget_get_toplevel(GTK_WIDGET(view)));
}

// Another start of the program asked for it: the window comes to the front, as with a click on it. A
// window still waiting for its first frame shows then; one that is going away stays away.
static void present_window(MyApplication* self, GtkWindow* window) {
  if (self->shutting_down || !self->first_frame_shown) return;
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  // The window manager refuses the front to a request older than the user's last action elsewhere.
  if (surface && GDK_IS_X11_WINDOW(surface))
    gtk_window_present_with_time(window, gdk_x11_get_server_time(surface));
  else
    gtk_window_present(window);
}

static void my_application_activate(GApplication* application) {
  MyApplication* self = MY_APPLICATION(application);
  if (GList* windows = gtk_application_get_windows(GTK_APPLICATION(application))) {
    present_window(self, GTK_WINDOW(windows->data));
    return;
  }
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(GTK_APPLICATION(application)));
  g_signal_connect(window, "delete-event", G_CALLBACK(window_delete_cb), self);
  apply_window_title(window);
  gtk_window_set_default_size(window, 1280, 720);
  gtk_widget_set_size_request(GTK_WIDGET(window), 960, 700);

  tovra::EngineProject project;
  project.set_entrypoint_arguments(self->entrypoint_arguments);

  EngineView* view = engine_view_new(project);
  if (self->view) g_object_remove_weak_pointer(G_OBJECT(self->view), reinterpret_cast<gpointer*>(&self->view));
  self->view = view;
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&self->view));
  GdkRGBA background;
  gdk_rgba_parse(&background, "#000000");
  engine_view_set_background_color(view, &background);
  gtk_widget_show(GTK_WIDGET(view));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  g_signal_connect_swapped(view, "first-frame", G_CALLBACK(first_frame_cb), self);
  gtk_widget_realize(GTK_WIDGET(view));

  register_native_plugins(*engine_view_get_registry(view));

  auto* channel = new tovra::MethodChannel(engine_view_get_messenger(view), kWindowChannelName,
                                           tovra::StandardMethodCodec::instance());
  delete std::exchange(self->window_channel, channel);
  window_channel_install_handler(channel, application);

  gtk_widget_grab_focus(GTK_WIDGET(view));
}

// Gives the running instance a sign-in link among `arguments` (it then shows its window), else asks it
// to show its window. The exit status of this start.
static int hand_over_to_running(GApplication* application, gchar** arguments) {
  int status = 0;
  if (deep_links_address(arguments)) {
    if (deep_links_hand_over(arguments)) return 0;
    g_warning("The running program did not take the link");
    status = 1;
  }
  g_application_activate(application);
  // The request must leave before this process does.
  if (GDBusConnection* bus = g_application_get_dbus_connection(application))
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  return status;
}

// The owner of the name went away between our request for it and our call to it (it is quitting): once
// more then finds the name free, or its next owner. An owner that does not answer in time is hung, and
// would keep a second try waiting as long again.
static gboolean owner_went_away(const GError* error) {
  return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

static gboolean my_application_local_command_line(GApplication* application, gchar*** arguments,
                                                  int* exit_status) {
  MyApplication* self = MY_APPLICATION(application);
  // A process may be started with no arguments at all, not even its name.
  gchar** afterProgramName = (*arguments)[0] ? *arguments + 1 : *arguments;
  g_strfreev(self->entrypoint_arguments);
  self->entrypoint_arguments = g_strdupv(afterProgramName);

  g_autoptr(GError) error = nullptr;
  gboolean registered = g_application_register(application, nullptr, &error);
  if (!registered && owner_went_away(error)) {
    g_clear_error(&error);
    registered = g_application_register(application, nullptr, &error);
  }
  if (!registered) {
    g_warning("Failed to register: %s", error->message);
    *exit_status = 1;
    return TRUE;
  }
  // The first start (or one without a session bus, which cannot know of others) runs the program.
  if (!g_application_get_is_remote(application)) {
    g_application_activate(application);
    *exit_status = 0;
    return TRUE;
  }
  // The program runs already: a second one would track every minute again. This start hands over what
  // it carries and ends without loading the app.
  *exit_status = hand_over_to_running(application, afterProgramName);
  return TRUE;
}

static void remove_quit_signals(MyApplication* self) {
  for (guint& source : self->signal_sources) g_clear_handle_id(&source, g_source_remove);
}

static void my_application_startup(GApplication* application) {
  G_APPLICATION_CLASS(my_application_parent_class)->startup(application);
  MyApplication* self = MY_APPLICATION(application);
  remove_quit_signals(self);
  for (gsize i = 0; i < G_N_ELEMENTS(kQuitSignals); ++i)
    self->signal_sources[i] = g_unix_signal_add(kQuitSignals[i], quit_signal_cb, self);
}

static void my_application_shutdown(GApplication* application) {
  MyApplication* self = MY_APPLICATION(application);
  remove_quit_signals(self);
  g_clear_handle_id(&self->shutdown_watchdog, g_source_remove);
  G_APPLICATION_CLASS(my_application_parent_class)->shutdown(application);
}

static void my_application_dispose(GObject* object) {
  MyApplication* self = MY_APPLICATION(object);
  remove_quit_signals(self);
  g_clear_handle_id(&self->shutdown_watchdog, g_source_remove);
  if (self->view) g_object_remove_weak_pointer(G_OBJECT(self->view), reinterpret_cast<gpointer*>(&self->view));
  self->view = nullptr;
  g_clear_pointer(&self->entrypoint_arguments, g_strfreev);
  delete std::exchange(self->window_channel, nullptr);
  G_OBJECT_CLASS(my_application_parent_class)->dispose(object);
}

static void my_application_class_init(MyApplicationClass* klass) {
  G_APPLICATION_CLASS(klass)->startup = my_application_startup;
  G_APPLICATION_CLASS(klass)->activate = my_application_activate;
  G_APPLICATION_CLASS(klass)->local_command_line = my_application_local_command_line;
  G_APPLICATION_CLASS(klass)->shutdown = my_application_shutdown;
  G_OBJECT_CLASS(klass)->dispose = my_application_dispose;
}

static void my_application_init(MyApplication* self) { self->shutdown_watchdog_ms = kShutdownWatchdogMs; }

MyApplication* my_application_new() {
  g_set_prgname(kAppId);
  // The title of a window that sets none (a dialog's), instead of the program name; set once a
  // process, as GLib asks (tests build more than one application).
  static const bool named = [] {
    g_set_application_name(kAppName);
    return true;
  }();
  (void)named;
  return MY_APPLICATION(g_object_new(my_application_get_type(), "application-id", kAppId, "flags",
                                     G_APPLICATION_DEFAULT_FLAGS, nullptr));
}
