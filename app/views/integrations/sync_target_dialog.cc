#include "app/views/integrations/sync_target_dialog.h"

#include <glib/gi18n.h>

#include <utility>

#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>
#include <gtkmm/window.h>

#include "app/components/editor_parts.h"
#include "app/views/integrations/sign_in_style.h"

namespace tovra {

SyncTargetDialog::SyncTargetDialog(Gtk::Widget& owner, ProviderContainer& container, SyncTargetDialogSetup setup)
    : _container(container), _setup(std::move(setup)) {
  installSignInStyle();
  std::weak_ptr<bool> alive = _alive;
  _window = modalDialog(owner, _setup.name, _setup.title, [this, alive] {
    if (!alive.expired()) close();
  });
  Gtk::Box* card = nullptr;
  Gtk::Box* frame = paddedCard("dialog-card", 24, card);
  auto* heading = Gtk::make_managed<Gtk::Label>();
  heading->set_markup("<big><b>" + Glib::Markup::escape_text(_setup.title) + "</b></big>");
  heading->set_xalign(0);
  card->pack_start(*heading, Gtk::PACK_SHRINK);
  auto* hint = wrappedLabel(_setup.hint, "sign-in-tile-small");
  hint->set_max_width_chars(50);
  card->pack_start(*hint, Gtk::PACK_SHRINK);
  _body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  _body->set_size_request(400, 360);
  card->pack_start(*_body, Gtk::PACK_SHRINK);
  auto* cancel = Gtk::make_managed<Gtk::Button>(g_dgettext("gtk30", "_Cancel"), true);
  cancel->set_name(_setup.name + "-cancel");
  cancel->get_style_context()->add_class("text");
  cancel->set_halign(Gtk::ALIGN_END);
  cancel->signal_clicked().connect([this] { close(); });
  card->pack_start(*cancel, Gtk::PACK_SHRINK);
  _window->add(*frame);
  _subscription = _setup.watch(_container, [this] { _fill(); });
  _fill();
  _window->show_all();
}

SyncTargetDialog::~SyncTargetDialog() { close(); }

void SyncTargetDialog::close() {
  _subscription.cancel();
  closeDialogLater(_window);
}

void SyncTargetDialog::_fill() {
  if (!_window) return;
  destroyChildren(*_body);
  const SyncTargetContent content = _setup.content(_container);
  switch (content.kind) {
    case SyncTargetContent::Kind::loading: {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->set_name(_setup.name + "-progress");
      spinner->set_size_request(24, 24);
      spinner->start();
      _body->set_center_widget(*spinner);
      break;
    }
    case SyncTargetContent::Kind::failed:
    case SyncTargetContent::Kind::empty: {
      auto* text = wrappedLabel(content.text);
      text->set_name(_setup.name + "-message");
      text->set_justify(Gtk::JUSTIFY_CENTER);
      _body->set_center_widget(*text);
      break;
    }
    case SyncTargetContent::Kind::entries: {
      auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
      scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
      auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
      for (const SyncTargetEntry& entry : content.entries) {
        auto* button = Gtk::make_managed<Gtk::Button>();
        button->set_name(entry.key);
        button->set_relief(Gtk::RELIEF_NONE);
        auto* label = Gtk::make_managed<Gtk::Label>(entry.label);
        label->set_xalign(0);
        label->set_ellipsize(Pango::ELLIPSIZE_END);
        button->add(*label);
        button->signal_clicked().connect([this, index = entry.index] {
          _setup.select(_container, index);
          close();
        });
        list->pack_start(*button, Gtk::PACK_SHRINK);
      }
      scroller->add(*list);
      _body->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
      break;
    }
  }
  _body->show_all();
}

}  // namespace tovra
