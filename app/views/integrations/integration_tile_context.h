// IntegrationTileContext: what every tile of the integrations screen gets from the screen, and the shape
// of a tile's factory.
//
// The browser, the clipboard and the toast are injected so that tests stand in for the desktop: a tile
// opens addresses, copies text and shows its failure toast only through these.
#pragma once

#include <functional>
#include <string>

#include "app/platform/desktop/open_url.h"

namespace Gtk {
class Widget;
}

namespace tovra {

class ProviderContainer;

// Puts `text` on the clipboard.
using ClipboardWriter = std::function<void(std::string text)>;
// Shows `message` as the app-wide error toast.
using GlobalToast = std::function<void(std::string message)>;

struct IntegrationTileContext {
  ProviderContainer* container = nullptr;  // outlives the screen and its tiles
  UrlLauncher openUrl;
  ClipboardWriter copyText;
  GlobalToast showToast;
};

// The desktop's own: the default browser, the system clipboard and the root view's toast host.
IntegrationTileContext desktopTileContext(ProviderContainer& container);

// Builds one tile as a managed widget (its parent owns it). The context outlives the tile, so a tile
// may keep a pointer to it.
using IntegrationTileFactory = std::function<Gtk::Widget*(const IntegrationTileContext& context)>;

}  // namespace tovra
