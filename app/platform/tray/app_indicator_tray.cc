#include "app/platform/tray/app_indicator_tray.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <algorithm>
#include <utility>

namespace tovra {

struct AppIndicatorTray::Clicks {
  ItemClicked onClick;
};

namespace {

struct ItemHandler {
  std::weak_ptr<AppIndicatorTray::Clicks> clicks;
  std::string key;
};

}  // namespace

static void onItemActivated(GtkMenuItem*, gpointer data) {
  auto* handler = static_cast<ItemHandler*>(data);
  auto clicks = handler->clicks.lock();
  if (!clicks || !clicks->onClick) return;
  // The handler may replace the menu, and with it this item and `handler`.
  const std::string key = handler->key;
  auto onClick = clicks->onClick;
  onClick(key);
}

static void freeItemHandler(gpointer data, GClosure*) { delete static_cast<ItemHandler*>(data); }

static GtkWidget* buildMenu(const TrayMenu& items, const std::shared_ptr<AppIndicatorTray::Clicks>& clicks) {
  GtkWidget* menu = gtk_menu_new();
  for (const TrayMenuItem& item : items) {
    GtkWidget* widget = nullptr;
    if (item.kind == TrayMenuItem::Kind::separator) {
      widget = gtk_separator_menu_item_new();
    } else {
      widget = gtk_menu_item_new_with_label(item.label.c_str());
      gtk_widget_set_sensitive(widget, item.enabled);
      if (item.kind == TrayMenuItem::Kind::submenu) {
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), buildMenu(item.children, clicks));
      } else if (!item.key.empty()) {
        g_signal_connect_data(widget, "activate", G_CALLBACK(onItemActivated), new ItemHandler{clicks, item.key},
                              freeItemHandler, GConnectFlags(0));
      }
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  }
  gtk_widget_show_all(menu);
  return menu;
}

static void appendIconSearchPath(const std::string& directory) {
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  gchar** paths = nullptr;
  gint count = 0;
  gtk_icon_theme_get_search_path(theme, &paths, &count);
  const bool present = std::find(paths, paths + count, directory) != paths + count;
  g_strfreev(paths);
  if (!present) gtk_icon_theme_append_search_path(theme, directory.c_str());
}

AppIndicatorTray::AppIndicatorTray(std::string id) : _id(std::move(id)) {}

AppIndicatorTray::~AppIndicatorTray() { remove(); }

void AppIndicatorTray::show(const std::filesystem::path& icon, ItemClicked onClick) {
  remove();
  _clicks = std::make_shared<Clicks>(Clicks{std::move(onClick)});
  // An icon by file: the theme path is its directory and the name its file name without the extension.
  const std::string themePath = icon.parent_path().string();
  // Without a StatusNotifier host the library falls back to a GtkStatusIcon and then looks for the theme
  // path in the default icon theme's search path; where it is missing, that look runs past the list's end
  // and crashes. Put there beforehand, it is found.
  appendIconSearchPath(themePath);
  _indicator = app_indicator_new_with_path(_id.c_str(), icon.stem().c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                           themePath.c_str());
  app_indicator_set_title(_indicator, "Tovra");
  // Some hosts show no item without a menu.
  app_indicator_set_menu(_indicator, GTK_MENU(buildMenu({}, _clicks)));
  app_indicator_set_status(_indicator, APP_INDICATOR_STATUS_ACTIVE);
}

void AppIndicatorTray::setMenu(const TrayMenu& menu) {
  if (!_indicator) return;
  app_indicator_set_menu(_indicator, GTK_MENU(buildMenu(menu, _clicks)));
}

void AppIndicatorTray::setTitle(const std::string& title) {
  if (!_indicator) return;
  app_indicator_set_label(_indicator, title.c_str(), title.c_str());
}

void AppIndicatorTray::remove() {
  _clicks.reset();
  if (!_indicator) return;
  app_indicator_set_status(_indicator, APP_INDICATOR_STATUS_PASSIVE);
  g_clear_object(&_indicator);
}

}  // namespace tovra
