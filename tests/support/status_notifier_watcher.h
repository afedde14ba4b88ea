// A stand-in StatusNotifierWatcher on the session bus, so that a tray icon registers as it would with a
// desktop panel, and a reader for what the registered item exports: its properties and its dbusmenu.
// Every call is asynchronous and waited for with the main loop running, since the item may live in the
// test's own process.
#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>
#include <vector>

namespace tovra::testing {

// One entry of a dbusmenu layout, children included.
struct DbusMenuEntry {
  int id = 0;
  std::string label;  // as a panel shows it (mnemonic marks resolved)
  bool enabled = true;
  bool separator = false;
  std::vector<DbusMenuEntry> children;
};

class StatusNotifierWatcher {
 public:
  struct Item {
    std::string busName;
    std::string objectPath;
  };

  StatusNotifierWatcher();
  ~StatusNotifierWatcher();
  StatusNotifierWatcher(const StatusNotifierWatcher&) = delete;
  StatusNotifierWatcher& operator=(const StatusNotifierWatcher&) = delete;

  // Whether the watcher's name was acquired (waits for it).
  bool ready();
  // The first item registered, waiting up to `seconds`.
  std::optional<Item> waitForItem(int seconds = 10);

  // A property of the item's org.kde.StatusNotifierItem interface, as text ("" when absent).
  std::string itemProperty(const Item& item, const char* name);
  // The item's menu, top level first.
  std::vector<DbusMenuEntry> menu(const Item& item);
  // Sends the dbusmenu "clicked" event to the entry.
  void click(const Item& item, int id);

 private:
  static void onMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                                 gpointer self);
  GVariant* _call(const std::string& busName, const std::string& path, const char* interface, const char* method,
                  GVariant* parameters, const GVariantType* replyType);

  GDBusConnection* _bus = nullptr;
  guint _owner = 0;
  guint _registration = 0;
  bool _acquired = false;
  bool _lost = false;
  std::vector<Item> _items;
};

}  // namespace tovra::testing
