#include "runner/plugins/deep_links_plugin.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/method_channel.h"

namespace {

constexpr char kObjectPath[] = "/io/tovra/DeepLinks";
constexpr char kInterface[] = "io.tovra.DeepLinks";
constexpr int kHandOverTimeoutMs = 5000;
// The schemes of the desktop entry: the development backend's and the hosted one's.
constexpr const char* kSchemes[] = {"iotovradev", "vodedov"};

constexpr char kIntrospection[] = R"xml(
<node>
  <interface name="io.tovra.DeepLinks">
    <method name="Open"><arg name="address" type="s" direction="in"/></method>
  </interface>
</node>)xml";

// What the running instance keeps for its view.
struct DeepLinks {
  std::shared_ptr<tovra::BinaryMessenger> messenger;
  std::unique_ptr<tovra::MethodChannel> channel;  // the app's "listen"
  std::unique_ptr<tovra::MethodChannel> links;    // "onLink" to the app
  GtkWidget* view = nullptr;
  guint owner = 0;
  guint registration = 0;
  GDBusConnection* bus = nullptr;
  bool listening = false;
  std::vector<std::string> held;

  ~DeepLinks() {
    if (owner) g_bus_unown_name(owner);
    if (registration && bus) g_dbus_connection_unregister_object(bus, registration);
    g_clear_object(&bus);
  }

  void deliver(const std::string& address) {
    if (!listening) {
      held.push_back(address);
      return;
    }
    links->invoke_method("onLink", tovra::EncodableValue(address));
  }

  // The window comes to the front, as it would for a start of the program.
  void present() {
    GtkWidget* window = gtk_widget_get_toplevel(view);
    if (GTK_IS_WINDOW(window) && gtk_widget_get_visible(window)) gtk_window_present(GTK_WINDOW(window));
  }
};

struct PendingOpen {
  std::weak_ptr<DeepLinks> links;
  std::string address;
  GDBusMethodInvocation* invocation;
};

// The session bus should carry only this user's processes; the sender's user is checked all the same.
void on_sender_user(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingOpen> pending(static_cast<PendingOpen*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  guint32 uid = G_MAXUINT32;
  if (reply) g_variant_get(reply, "(u)", &uid);
  if (uid != getuid()) {
    g_warning("Refused a deep link from another user");
    g_dbus_method_invocation_return_dbus_error(pending->invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                               "Not the owner of this instance");
    return;
  }
  auto links = pending->links.lock();
  if (!links) {
    g_dbus_method_invocation_return_dbus_error(pending->invocation, "org.freedesktop.DBus.Error.Failed",
                                               "The instance is ending");
    return;
  }
  g_dbus_method_invocation_return_value(pending->invocation, nullptr);
  links->present();
  links->deliver(pending->address);
}

void on_method_call(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  const gchar* address = nullptr;
  g_variant_get(parameters, "(&s)", &address);
  if (!deep_links_is_app_address(address)) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.InvalidArgs",
                                               "Not an address of this app");
    return;
  }
  auto* weak = static_cast<std::weak_ptr<DeepLinks>*>(data);
  auto* pending = new PendingOpen{*weak, address, invocation};
  g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "GetConnectionUnixUser", g_variant_new("(s)", sender), G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_sender_user, pending);
}

const GDBusInterfaceVTable kVtable = {on_method_call, nullptr, nullptr, {}};

}  // namespace

bool deep_links_is_app_address(const std::string& argument) {
  g_autofree gchar* scheme = g_uri_parse_scheme(argument.c_str());
  if (!scheme) return false;
  for (const char* ours : kSchemes)
    if (g_ascii_strcasecmp(scheme, ours) == 0) return true;
  return false;
}

const char* deep_links_address(char** arguments) {
  for (char** argument = arguments; argument && *argument; ++argument)
    if (deep_links_is_app_address(*argument)) return *argument;
  return nullptr;
}

bool deep_links_hand_over(char** arguments) {
  const char* address = deep_links_address(arguments);
  if (!address) return false;
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) return false;
  const gint64 deadline = g_get_monotonic_time() + gint64(kHandOverTimeoutMs) * 1000;
  while (true) {
    g_clear_error(&error);
    const int timeout = int(std::max<gint64>(1, (deadline - g_get_monotonic_time()) / 1000));
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(bus, kDeepLinksBusName, kObjectPath, kInterface, "Open",
                                                            g_variant_new("(s)", address), nullptr,
                                                            G_DBUS_CALL_FLAGS_NO_AUTO_START, timeout, nullptr, &error);
    if (reply) return true;
    // The running instance takes the name while it starts; a refusal is final.
    const bool unowned = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
    if (!unowned || g_get_monotonic_time() >= deadline) return false;
    g_usleep(50 * 1000);
  }
}

void deep_links_plugin_register(tovra::PluginRegistrar& registrar) {
  if (!registrar.view()) return;  // nothing to live with
  auto links = std::make_shared<DeepLinks>();
  links->messenger = registrar.messenger();
  links->view = registrar.view();
  links->links = std::make_unique<tovra::MethodChannel>(links->messenger, kDeepLinksLinkChannelName);
  links->channel = std::make_unique<tovra::MethodChannel>(links->messenger, kDeepLinksChannelName);
  std::weak_ptr<DeepLinks> weak = links;
  links->channel->set_method_call_handler([weak](const tovra::MethodCall& call, tovra::MethodResponder responder) {
    auto self = weak.lock();
    if (!self || call.method_name != "listen") return responder.not_implemented();
    responder.success();
    self->listening = true;
    for (const std::string& address : std::exchange(self->held, {})) self->deliver(address);
  });

  g_autoptr(GError) error = nullptr;
  links->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (links->bus) {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    links->registration = g_dbus_connection_register_object(
        links->bus, kObjectPath, node->interfaces[0], &kVtable, new std::weak_ptr<DeepLinks>(weak),
        [](gpointer data) { delete static_cast<std::weak_ptr<DeepLinks>*>(data); }, nullptr);
    g_dbus_node_info_unref(node);
    // Only the running program builds a view, so the newest view is the one to take the addresses: a
    // program that is ending (quit and started again at once) still has its view, and gives the name up.
    links->owner = g_bus_own_name_on_connection(
        links->bus, kDeepLinksBusName,
        GBusNameOwnerFlags(G_BUS_NAME_OWNER_FLAGS_ALLOW_REPLACEMENT | G_BUS_NAME_OWNER_FLAGS_REPLACE), nullptr, nullptr,
        nullptr, nullptr);
  } else {
    g_warning("No session bus: links will not reach this instance: %s", error->message);
  }
  // Lives as long as the view.
  g_object_set_data_full(G_OBJECT(links->view), "tovra-deep-links", new std::shared_ptr<DeepLinks>(links),
                         [](gpointer data) { delete static_cast<std::shared_ptr<DeepLinks>*>(data); });
}
