#include "tests/support/status_notifier_watcher.h"

#include <stdexcept>

#include "tests/support/program_run.h"

namespace tovra::testing {

namespace {

constexpr const char* kWatcherXml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)xml";

// dbusmenu labels mark mnemonics with "_" and write a literal underscore as "__"; a panel shows this.
std::string shownLabel(const std::string& label) {
  std::string shown;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] != '_') {
      shown += label[i];
    } else if (i + 1 < label.size() && label[i + 1] == '_') {
      shown += '_';
      ++i;
    }
  }
  return shown;
}

DbusMenuEntry readEntry(GVariant* layout) {
  DbusMenuEntry entry;
  gint32 id = 0;
  GVariant* properties = nullptr;
  GVariant* children = nullptr;
  g_variant_get(layout, "(i@a{sv}@av)", &id, &properties, &children);
  entry.id = id;
  const gchar* text = nullptr;
  if (g_variant_lookup(properties, "label", "&s", &text)) entry.label = shownLabel(text);
  gboolean enabled = TRUE;
  if (g_variant_lookup(properties, "enabled", "b", &enabled)) entry.enabled = enabled;
  if (g_variant_lookup(properties, "type", "&s", &text)) entry.separator = std::string(text) == "separator";
  GVariantIter iter;
  g_variant_iter_init(&iter, children);
  while (GVariant* boxed = g_variant_iter_next_value(&iter)) {
    GVariant* child = g_variant_get_variant(boxed);
    entry.children.push_back(readEntry(child));
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(properties);
  g_variant_unref(children);
  return entry;
}

}  // namespace

StatusNotifierWatcher::StatusNotifierWatcher() {
  _bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!_bus) return;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
  static const GDBusInterfaceVTable vtable = {&StatusNotifierWatcher::onMethodCall, &StatusNotifierWatcher::onGetProperty,
                                              nullptr, {}};
  _registration =
      g_dbus_connection_register_object(_bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable, this, nullptr, nullptr);
  g_dbus_node_info_unref(node);
  _owner = g_bus_own_name_on_connection(
      _bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
      [](GDBusConnection*, const gchar*, gpointer self) { static_cast<StatusNotifierWatcher*>(self)->_acquired = true; },
      [](GDBusConnection*, const gchar*, gpointer self) { static_cast<StatusNotifierWatcher*>(self)->_lost = true; }, this,
      nullptr);
}

StatusNotifierWatcher::~StatusNotifierWatcher() {
  if (_owner) g_bus_unown_name(_owner);
  if (_registration) g_dbus_connection_unregister_object(_bus, _registration);
  g_clear_object(&_bus);
}

bool StatusNotifierWatcher::ready() {
  if (!_bus) return false;
  pumpUntil([this] { return _acquired || _lost; }, 10);
  return _acquired;
}

std::optional<StatusNotifierWatcher::Item> StatusNotifierWatcher::waitForItem(int seconds) {
  pumpUntil([this] { return !_items.empty(); }, seconds);
  if (_items.empty()) return std::nullopt;
  return _items.front();
}

void StatusNotifierWatcher::onMethodCall(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*,
                                         const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                                         gpointer data) {
  auto* self = static_cast<StatusNotifierWatcher*>(data);
  const gchar* service = nullptr;
  g_variant_get(parameters, "(&s)", &service);
  if (std::string(method) == "RegisterStatusNotifierItem") {
    // An item names its object path, or its bus name (then the path is the protocol's default).
    const bool isPath = service[0] == '/';
    self->_items.push_back(Item{isPath ? sender : service, isPath ? service : "/StatusNotifierItem"});
    g_dbus_connection_emit_signal(bus, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                  "StatusNotifierItemRegistered",
                                  g_variant_new("(s)", (self->_items.back().busName + self->_items.back().objectPath).c_str()),
                                  nullptr);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* StatusNotifierWatcher::onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                               const gchar* name, GError**, gpointer data) {
  auto* self = static_cast<StatusNotifierWatcher*>(data);
  const std::string property = name;
  if (property == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(TRUE);
  if (property == "ProtocolVersion") return g_variant_new_int32(0);
  GVariantBuilder items;
  g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
  for (const Item& item : self->_items) g_variant_builder_add(&items, "s", (item.busName + item.objectPath).c_str());
  return g_variant_builder_end(&items);
}

GVariant* StatusNotifierWatcher::_call(const std::string& busName, const std::string& path, const char* interface,
                                       const char* method, GVariant* parameters, const GVariantType* replyType) {
  struct Pending {
    bool done = false;
    GVariant* reply = nullptr;
    std::string error;
  } pending;
  g_dbus_connection_call(
      _bus, busName.c_str(), path.c_str(), interface, method, parameters, replyType, G_DBUS_CALL_FLAGS_NONE, 5000,
      nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* p = static_cast<Pending*>(data);
        GError* error = nullptr;
        p->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (error) {
          p->error = error->message;
          g_error_free(error);
        }
        p->done = true;
      },
      &pending);
  pumpUntil([&] { return pending.done; }, 10);
  if (!pending.done) throw std::runtime_error(std::string(method) + " got no answer");
  if (!pending.reply) throw std::runtime_error(std::string(method) + " failed: " + pending.error);
  return pending.reply;
}

std::string StatusNotifierWatcher::itemProperty(const Item& item, const char* name) {
  GVariant* reply = _call(item.busName, item.objectPath, "org.freedesktop.DBus.Properties", "Get",
                          g_variant_new("(ss)", "org.kde.StatusNotifierItem", name), G_VARIANT_TYPE("(v)"));
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  std::string text;
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH))
    text = g_variant_get_string(value, nullptr);
  g_variant_unref(value);
  g_variant_unref(reply);
  return text;
}

std::vector<DbusMenuEntry> StatusNotifierWatcher::menu(const Item& item) {
  const std::string menuPath = itemProperty(item, "Menu");
  GVariant* reply = _call(item.busName, menuPath, "com.canonical.dbusmenu", "GetLayout",
                          g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), G_VARIANT_TYPE("(u(ia{sv}av))"));
  GVariant* layout = g_variant_get_child_value(reply, 1);
  DbusMenuEntry root = readEntry(layout);
  g_variant_unref(layout);
  g_variant_unref(reply);
  return root.children;
}

void StatusNotifierWatcher::click(const Item& item, int id) {
  const std::string menuPath = itemProperty(item, "Menu");
  GVariant* reply = _call(item.busName, menuPath, "com.canonical.dbusmenu", "Event",
                          g_variant_new("(isvu)", id, "clicked", g_variant_new_string(""), 0u), nullptr);
  g_variant_unref(reply);
}

}  // namespace tovra::testing
