#include "app/components/app_toast.h"

#include <utility>

#include <gtkmm/widget.h>

#include "app/components/toast_host.h"

namespace tovra {

namespace {
ToastHost* gMessengerHost = nullptr;
}  // namespace

void AppToast::attachMessengerHost(ToastHost* host) { gMessengerHost = host; }

void AppToast::detachMessengerHost(ToastHost* host) {
  if (gMessengerHost == host) gMessengerHost = nullptr;
}

ToastHost* AppToast::messengerHost() { return gMessengerHost; }

ToastHost* AppToast::hostOf(Gtk::Widget& context) {
  for (Gtk::Widget* w = &context; w; w = w->get_parent())
    if (auto* host = dynamic_cast<ToastHost*>(w)) return host;
  return gMessengerHost;
}

void AppToast::show(Gtk::Widget& context, std::string message, AppToastOptions options) {
  ToastRequest request;
  request.message = std::move(message);
  request.actionLabel = std::move(options.actionLabel);
  request.onAction = std::move(options.onAction);
  request.duration = options.duration;
  request.variant = options.variant;
  _present(hostOf(context), std::move(request));
}

void AppToast::present(Gtk::Widget& context, ToastRequest request) { _present(hostOf(context), std::move(request)); }

void AppToast::info(Gtk::Widget& context, std::string message, Duration duration) {
  _present(hostOf(context), infoToast(std::move(message), duration));
}

void AppToast::success(Gtk::Widget& context, std::string message) {
  _present(hostOf(context), successToast(std::move(message)));
}

void AppToast::error(Gtk::Widget& context, std::string message) {
  _present(hostOf(context), errorToast(std::move(message)));
}

void AppToast::showGlobal(std::string message) { _present(gMessengerHost, globalToast(std::move(message))); }

void AppToast::_present(ToastHost* host, ToastRequest request) {
  if (!host) return;
  host->presenter().present(std::move(request));
}

}  // namespace tovra
