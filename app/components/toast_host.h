// ToastHost: the message host — an overlay over its content where toasts float, bottom centre.
//
// The root view puts one around the routed content; AppToast finds it from any widget inside it.
// Widget names: "app-toast-area" (where toasts float, hidden without one), "app-toast" (the toast),
// "app-toast-message", "app-toast-action".
#pragma once

#include <memory>

#include <gtkmm/box.h>
#include <gtkmm/overlay.h>

#include "app/components/widget_disposal.h"
#include "app/services/shell/toast_presenter.h"

namespace tovra {

class ToastHost : public Gtk::Overlay, private ToastPresenter::Surface {
 public:
  ToastHost();
  ~ToastHost() override;

  ToastPresenter& presenter() { return _presenter; }
  // The toast on screen, or nullptr.
  Gtk::Widget* toastWidget() const { return _toast; }

 private:
  void showToast(const ToastRequest& request) override;
  void removeToast() override;
  void _pressAction(Gtk::Widget* toast);

  ToastPresenter _presenter;
  Gtk::Box* _area = nullptr;
  Gtk::Box* _toast = nullptr;
  WidgetDisposal _disposal;  // a toast goes from its own button too
};

}  // namespace tovra
