#include "app/views/integrations/sign_in_tile.h"

#include <utility>

#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include "app/components/widget_liveness.h"
#include "app/core/async/spawn.h"
#include "app/views/integrations/sign_in_style.h"

namespace tovra {
namespace {

}  // namespace

void revealWidget(Gtk::Widget& widget) {
  // show_all stops at a widget that is kept out of show_all itself.
  widget.set_no_show_all(false);
  widget.show_all();
  widget.set_no_show_all(true);
}

SignInTile::SignInTile(const IntegrationTileContext& context, const std::string& name, const char* icon,
                       const std::string& title)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6), _context(context) {
  installSignInStyle();
  set_name(name);
  get_style_context()->add_class("sign-in-tile");

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* glyph = Gtk::make_managed<Gtk::Image>();
  glyph->set_from_icon_name(icon, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  glyph->set_pixel_size(20);
  glyph->set_valign(Gtk::ALIGN_CENTER);
  glyph->get_style_context()->add_class("sign-in-tile-icon");
  row->pack_start(*glyph, Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  text->set_valign(Gtk::ALIGN_CENTER);
  auto* heading = Gtk::make_managed<Gtk::Label>();
  heading->set_markup("<b>" + Glib::Markup::escape_text(title) + "</b>");
  heading->set_xalign(0);
  text->pack_start(*heading, Gtk::PACK_SHRINK);
  _subtitle = Gtk::make_managed<Gtk::Label>();
  _subtitle->set_name(name + "-subtitle");
  _subtitle->set_xalign(0);
  _subtitle->set_line_wrap(true);
  _subtitle->get_style_context()->add_class("sign-in-tile-small");
  text->pack_start(*_subtitle, Gtk::PACK_SHRINK);
  row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  _trailing = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  _trailing->set_valign(Gtk::ALIGN_CENTER);
  _spinner = Gtk::make_managed<Gtk::Spinner>();
  _spinner->set_name(name + "-progress");
  _spinner->set_size_request(20, 20);
  _spinner->set_no_show_all(true);
  _trailing->pack_end(*_spinner, Gtk::PACK_SHRINK);
  _trailingControls.push_back(_spinner);
  row->pack_start(*_trailing, Gtk::PACK_SHRINK);
  pack_start(*row, Gtk::PACK_SHRINK);

  _secondRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  _secondRow->set_margin_start(36);
  _secondRow->set_no_show_all(true);
  pack_start(*_secondRow, Gtk::PACK_SHRINK);
}

SignInTile::~SignInTile() {
  *_alive = false;
  _subscriptions.clear();
  _pending.disconnect();
}

void SignInTile::setSubtitle(const std::string& text) { _subtitle->set_text(text); }

Gtk::Button* SignInTile::addTrailingButton(const std::string& label, const std::string& name, const char* styleClass) {
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  button->set_name(name);
  button->get_style_context()->add_class(styleClass);
  button->set_no_show_all(true);
  _trailing->pack_end(*button, Gtk::PACK_SHRINK);
  _trailingControls.push_back(button);
  return button;
}

void SignInTile::showTrailing(Gtk::Widget* control) {
  for (Gtk::Widget* each : _trailingControls) {
    if (each != control) each->hide();
  }
  if (control) revealWidget(*control);
  if (control == _spinner)
    _spinner->start();
  else
    _spinner->stop();
}

Gtk::Widget* SignInTile::spinner() const { return _spinner; }

SignInSurface SignInTile::surface(std::string failureMessage) {
  std::weak_ptr<bool> alive = _alive;
  WidgetLiveness liveness(*this);
  return {[alive, liveness] { return !alive.expired() && liveness.mounted(); },
          [this, alive](bool value) {
            if (alive.expired()) return;
            _busy = value;
            _refreshSoon();
          },
          [toast = _context.showToast, failureMessage](const std::exception_ptr& cause) {
            toast(signInFailureText(cause, failureMessage));
          }};
}

void SignInTile::_refreshSoon() {
  if (_pending.connected()) return;
  _pending = Glib::signal_idle().connect([this] {
    refresh();
    return false;
  });
}

}  // namespace tovra
