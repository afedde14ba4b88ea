#include "app/views/integrations/integration_tile_context.h"

#include <gtkmm/clipboard.h>

#include "app/components/app_toast.h"

namespace tovra {

IntegrationTileContext desktopTileContext(ProviderContainer& container) {
  IntegrationTileContext context;
  context.container = &container;
  context.openUrl = openUrlWithDesktop;
  context.copyText = [](std::string text) { Gtk::Clipboard::get()->set_text(text); };
  context.showToast = [](std::string message) { AppToast::showGlobal(std::move(message)); };
  return context;
}

}  // namespace tovra
