// The Apple Calendar tile: Connect asks the system's calendar (a spinner meanwhile), Disconnect acts at
// once. A refused or failed connection shows the app-wide failure toast; where the system has no calendar
// to ask (no native side on the channel), the toast says so.
#include "app/views/integrations/apple_calendar_tile.h"

#include <memory>

#include <gtkmm/button.h>

#include "app/i18n/locale_settings.h"
#include "app/providers/integrations/apple_calendar_providers.h"
#include "app/services/integrations/apple_calendar_service.h"
#include "app/views/integrations/sign_in_tile.h"

namespace tovra {
namespace {

class AppleCalendarTile final : public SignInTile {
 public:
  explicit AppleCalendarTile(const IntegrationTileContext& context)
      : SignInTile(context, "apple-calendar-tile", "x-office-calendar-symbolic", t().integrations.apple_calendar_title) {
    _connect = addTrailingButton(t().integrations.connect_button, "apple-calendar-connect", "filled");
    _connect->signal_clicked().connect([this] {
      GlobalToast toast = this->context().showToast;
      start(
          [this, toast] {
            return _connectAndReport(container().read(appleCalendarConnectionProvider.notifier()).shared_from_this(), toast);
          },
          [toast] { toast(t().integrations.apple_calendar_connect_failed); });
    });
    _disconnect = addTrailingButton(t().integrations.disconnect_button, "apple-calendar-disconnect", "outlined");
    _disconnect->signal_clicked().connect(
        [this] { start([this] { return container().read(appleCalendarConnectionProvider.notifier()).disconnect(); }); });
    watch(appleCalendarConnectionProvider);
    refresh();
  }

 protected:
  void refresh() override {
    const ConnectionStatus status = container().read(appleCalendarConnectionProvider).status;
    const auto& i = t().integrations;
    setSubtitle(status == ConnectionStatus::connected ? i.apple_calendar_connected : i.apple_calendar_subtitle);
    switch (status) {
      case ConnectionStatus::disconnected: showTrailing(_connect); break;
      case ConnectionStatus::connecting: showTrailing(spinner()); break;
      case ConnectionStatus::connected: showTrailing(_disconnect); break;
    }
  }

 private:
  // The toast does not depend on the tile: it goes through the app-wide messenger.
  static Task<void> _connectAndReport(std::shared_ptr<CalendarConnectionNotifier> notifier, GlobalToast toast) {
    const bool connected = co_await notifier->connect(NoCredential{});
    if (connected) co_return;
    const auto& i = t().integrations;
    toast(isCalendarUnavailable(notifier->lastConnectFailure()) ? i.apple_calendar_unavailable : i.apple_calendar_connect_failed);
  }

  Gtk::Button* _connect = nullptr;
  Gtk::Button* _disconnect = nullptr;
};

}  // namespace

Gtk::Widget* makeAppleCalendarTile(const IntegrationTileContext& context) {
  return Gtk::make_managed<AppleCalendarTile>(context);
}

}  // namespace tovra
