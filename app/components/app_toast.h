// AppToast: show a toast from any widget, or from nowhere through the app's message host.
//
//   AppToast::success(*this, t().settings.saved);
//   AppToast::show(*this, "Removed", {.actionLabel = "Undo", .onAction = [this] { undo(); }});
//
// The toast goes to the nearest ToastHost around the widget (the app's one if there is none). Durations:
// info and success 4 seconds, error 6; a toast with an action stays until acted on or replaced.
// The app's host is process-wide because widgets hold no provider graph: windows of their own (dialogs)
// and code without a widget reach the root view's host only through here.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "app/services/shell/toast_presenter.h"

namespace Gtk {
class Widget;
}

namespace tovra {

class ToastHost;

struct AppToastOptions {
  std::optional<std::string> actionLabel;
  std::function<void()> onAction;
  Duration duration = kToastDefaultDuration;
  AppToastVariant variant = AppToastVariant::info;
};

class AppToast {
 public:
  static void show(Gtk::Widget& context, std::string message, AppToastOptions options = {});
  // A request made away from the widgets (a service's answer), as it stands.
  static void present(Gtk::Widget& context, ToastRequest request);
  static void info(Gtk::Widget& context, std::string message, Duration duration = kToastDefaultDuration);
  static void success(Gtk::Widget& context, std::string message);
  static void error(Gtk::Widget& context, std::string message);
  // Through the attached message host: error colours, 4 seconds. Without one the message is dropped.
  static void showGlobal(std::string message);

  // The app's message host (the root view attaches its ToastHost); a host detaches itself when it goes.
  static void attachMessengerHost(ToastHost* host);
  static void detachMessengerHost(ToastHost* host);
  static ToastHost* messengerHost();

  // The ToastHost that shows toasts for `context`.
  static ToastHost* hostOf(Gtk::Widget& context);

 private:
  static void _present(ToastHost* host, ToastRequest request);
};

}  // namespace tovra
