#include "app/views/integrations/accounts_dialog.h"

#include <glib/gi18n.h>

#include <utility>

#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>
#include <gtkmm/switch.h>
#include <gtkmm/window.h>

#include "app/components/editor_parts.h"
#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/views/integrations/sign_in_style.h"
#include "app/views/integrations/sign_in_surface.h"

namespace tovra {

AccountsDialog::AccountsDialog(Gtk::Widget& owner, ProviderContainer& container, const IntegrationTileContext& context,
                               AccountsDialogSetup setup)
    : _container(container), _context(context), _setup(std::move(setup)) {
  installSignInStyle();
  std::weak_ptr<bool> alive = _alive;
  _window = modalDialog(owner, _setup.name, _setup.title, [this, alive] {
    if (!alive.expired()) close();
  });
  Gtk::Box* card = nullptr;
  Gtk::Box* frame = paddedCard("dialog-card", 24, card);
  frame->set_size_request(440, -1);
  auto* heading = Gtk::make_managed<Gtk::Label>();
  heading->set_markup("<big><b>" + Glib::Markup::escape_text(_setup.title) + "</b></big>");
  heading->set_xalign(0);
  card->pack_start(*heading, Gtk::PACK_SHRINK);
  _rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  card->pack_start(*_rows, Gtk::PACK_SHRINK);
  if (_setup.hint) {
    auto* hint = wrappedLabel(*_setup.hint, "sign-in-tile-small");
    hint->set_max_width_chars(52);
    card->pack_start(*hint, Gtk::PACK_SHRINK);
  }

  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  actions->set_halign(Gtk::ALIGN_END);
  actions->set_margin_top(8);
  auto* closeButton = Gtk::make_managed<Gtk::Button>(g_dgettext("gtk30", "_Close"), true);
  closeButton->set_name(_setup.name + "-close");
  closeButton->get_style_context()->add_class("text");
  closeButton->signal_clicked().connect([this] { close(); });
  actions->pack_start(*closeButton, Gtk::PACK_SHRINK);
  _add = Gtk::make_managed<Gtk::Button>();
  _add->set_name(_setup.addKey);
  _add->get_style_context()->add_class("filled");
  auto* addBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  _addIcon = Gtk::make_managed<Gtk::Image>();
  _addIcon->set_from_icon_name("list-add-symbolic", Gtk::ICON_SIZE_BUTTON);
  _addSpinner = Gtk::make_managed<Gtk::Spinner>();
  _addSpinner->set_name(_setup.addKey + "-progress");
  _addSpinner->set_no_show_all(true);
  addBox->pack_start(*_addIcon, Gtk::PACK_SHRINK);
  addBox->pack_start(*_addSpinner, Gtk::PACK_SHRINK);
  addBox->pack_start(*Gtk::make_managed<Gtk::Label>(_setup.addLabel), Gtk::PACK_SHRINK);
  _add->add(*addBox);
  _add->signal_clicked().connect([this, alive] {
    WidgetLiveness shownWindow(*_window);
    SignInSurface surface{[alive, shownWindow] { return !alive.expired() && shownWindow.widget() && shownWindow.widget()->get_visible(); },
                          [this, alive](bool busy) {
                            if (!alive.expired()) _setBusy(busy);
                          },
                          [toast = _context.showToast, failure = _setup.failure](const std::exception_ptr& cause) {
                            toast(signInFailureText(cause, failure));
                          }};
    startSignInTask([this, surface] { return addAccount(_setup.addition(_container), _context.openUrl, surface); },
                    [surface] { surface.showFailure(nullptr); });
  });
  actions->pack_start(*_add, Gtk::PACK_SHRINK);
  card->pack_start(*actions, Gtk::PACK_SHRINK);

  _window->add(*frame);
  _subscription = _setup.watch(_container, [this] { _fillSoon(); });
  _fill();
  _window->show_all();
}

AccountsDialog::~AccountsDialog() {
  *_alive = false;
  close();
}

void AccountsDialog::close() {
  _subscription.cancel();
  _pending.disconnect();
  closeDialogLater(_window);
}

void AccountsDialog::_setBusy(bool busy) {
  if (!_window) return;
  _add->set_sensitive(!busy);
  _addIcon->set_visible(!busy);
  _addSpinner->set_visible(busy);
  if (busy)
    _addSpinner->start();
  else
    _addSpinner->stop();
}

void AccountsDialog::_fillSoon() {
  if (_pending.connected()) return;
  _pending = Glib::signal_idle().connect([this] {
    _fill();
    return false;
  });
}

void AccountsDialog::_fill() {
  _pending.disconnect();
  if (!_window) return;
  destroyChildren(*_rows);
  const AccountRows rows = _setup.read(_container);
  if (rows.accounts.empty()) {
    auto* empty = wrappedLabel(_setup.empty, "sign-in-tile-muted");
    empty->set_name(_setup.name + "-empty");
    _rows->pack_start(*empty, Gtk::PACK_SHRINK);
  }
  for (const IntegrationAccount& account : rows.accounts) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    auto* address = Gtk::make_managed<Gtk::Label>();
    address->set_markup("<b>" + Glib::Markup::escape_text(account.displayName) + "</b>");
    address->set_xalign(0);
    address->set_ellipsize(Pango::ELLIPSIZE_END);
    text->pack_start(*address, Gtk::PACK_SHRINK);
    if (_setup.switchKeyPrefix) {
      const bool twoWay = rows.twoWayAccountId == account.id;
      auto* switchRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* toggle = Gtk::make_managed<Gtk::Switch>();
      toggle->set_name(*_setup.switchKeyPrefix + account.id);
      toggle->set_active(twoWay);
      toggle->set_valign(Gtk::ALIGN_CENTER);
      toggle->property_active().signal_changed().connect([this, toggle, id = account.id] {
        std::optional<std::string> chosen;
        if (toggle->get_active()) chosen = id;
        startSignInTask([this, chosen] { return _setup.setTwoWay(_container, chosen); });
      });
      switchRow->pack_start(*toggle, Gtk::PACK_SHRINK);
      auto* mode = wrappedLabel(twoWay ? t().integrations.google_calendar_read_write_label
                                       : t().integrations.google_calendar_read_only_label,
                                "sign-in-tile-small");
      mode->set_name(*_setup.switchKeyPrefix + account.id + "-label");
      switchRow->pack_start(*mode, Gtk::PACK_SHRINK);
      text->pack_start(*switchRow, Gtk::PACK_SHRINK);
    }
    row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
    auto* remove = iconButton("user-trash-symbolic", _setup.removeTooltip, _setup.removeKeyPrefix + account.id);
    remove->set_valign(Gtk::ALIGN_CENTER);
    remove->signal_clicked().connect(
        [this, id = account.id] { startSignInTask([this, id] { return _setup.remove(_container, id); }); });
    row->pack_start(*remove, Gtk::PACK_SHRINK);
    _rows->pack_start(*row, Gtk::PACK_SHRINK);
  }
  _rows->show_all();
}

}  // namespace tovra
