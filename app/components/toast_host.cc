#include "app/components/toast_host.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "app/components/app_toast.h"
#include "app/components/component_style.h"
#include "app/providers/theme_css.h"

namespace tovra {

namespace {

constexpr const char* kToastCss = R"css(
.app-toast {
  border-radius: 10px;
  padding: 14px 16px;
  box-shadow: 0 3px 10px rgba(0,0,0,0.3);
}
.app-toast label.app-toast-message { color: white; font-size: 13px; }
.app-toast image { color: white; }
.app-toast button.app-toast-action {
  background-image: none; background-color: transparent; border: none; box-shadow: none;
  padding: 4px 8px; text-shadow: none;
}
.app-toast button.app-toast-action label { color: #FFC107; font-weight: 700; font-size: 13px; }
.app-toast button.app-toast-action:hover { background-color: rgba(255,193,7,0.12); }
)css";

constexpr int kToastWidth = 480;

}  // namespace

ToastHost::ToastHost() : _presenter(*this) {
  installComponentStyle("app-toast", kToastCss);
  get_style_context()->add_class("toast-host");
  // Toasts float in one area; it is shown only while it holds one, so a window's show_all leaves it be.
  _area = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  _area->set_name("app-toast-area");
  _area->set_halign(Gtk::ALIGN_CENTER);
  _area->set_valign(Gtk::ALIGN_END);
  _area->set_margin_bottom(24);
  _area->set_no_show_all(true);
  add_overlay(*_area);
}

ToastHost::~ToastHost() {
  AppToast::detachMessengerHost(this);
  // Timers must not reach a host that is gone; removing the widget is left to the container.
  _toast = nullptr;
}

void ToastHost::showToast(const ToastRequest& request) {
  const AppToastStyle style = appToastStyle(request.variant);
  auto* toast = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  toast->set_name("app-toast");
  toast->get_style_context()->add_class("app-toast");
  toast->set_size_request(kToastWidth, -1);

  // The variant's colour as an inline sheet on the toast itself.
  auto colour = Gtk::CssProvider::create();
  colour->load_from_data(".app-toast { background-color: " + cssColour(style.background) + "; }");
  toast->get_style_context()->add_provider(colour, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 2);

  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(style.iconName, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  icon->set_pixel_size(20);
  toast->pack_start(*icon, Gtk::PACK_SHRINK);

  auto* message = Gtk::make_managed<Gtk::Label>(request.message);
  message->set_name("app-toast-message");
  message->get_style_context()->add_class("app-toast-message");
  message->set_xalign(0);
  message->set_line_wrap(true);
  message->set_hexpand(true);
  toast->pack_start(*message, Gtk::PACK_EXPAND_WIDGET);

  if (request.actionLabel) {
    auto* action = Gtk::make_managed<Gtk::Button>(*request.actionLabel);
    action->set_name("app-toast-action");
    action->get_style_context()->add_class("app-toast-action");
    action->set_valign(Gtk::ALIGN_CENTER);
    // The action removes its own button: act once the click is over.
    action->signal_clicked().connect([this, toast] {
      Glib::signal_idle().connect_once(sigc::bind(sigc::mem_fun(*this, &ToastHost::_pressAction), toast));
    });
    toast->pack_end(*action, Gtk::PACK_SHRINK);
  }

  _area->pack_start(*toast, Gtk::PACK_SHRINK);
  toast->show_all();
  _area->show();
  reorder_overlay(*_area, -1);  // over whatever layer came since, a tour's included
  _toast = toast;
}

void ToastHost::_pressAction(Gtk::Widget* toast) {
  if (toast == _toast) _presenter.pressAction();  // not a toast that was replaced meanwhile
}

void ToastHost::removeToast() {
  if (!_toast) return;
  Gtk::Box* toast = _toast;
  _toast = nullptr;
  // The toast's shadow reaches past its box, and so past what its going repaints by itself: the whole
  // host is drawn anew, or the shadow stays on screen around an empty box.
  queue_draw();
  _disposal.destroySoon(*toast);
  if (_area->get_children().empty()) _area->hide();
}

}  // namespace tovra
