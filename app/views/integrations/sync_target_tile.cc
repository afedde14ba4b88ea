#include "app/views/integrations/sync_target_tile.h"

#include <utility>

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "app/i18n/locale_settings.h"

namespace tovra {

SyncTargetTile::SyncTargetTile(const IntegrationTileContext& context, const std::string& prefix, const char* icon,
                               SyncTargetTileTexts texts)
    : SignInTile(context, prefix + "-tile", icon, texts.title), _texts(std::move(texts)) {
  _connect = addTrailingButton(t().integrations.connect_button, prefix + "-connect", "filled");
  _connect->signal_clicked().connect([this] {
    SignInSurface attempt = surface(_texts.failure);
    start([this, attempt] { return connectFlow(attempt); }, [attempt] { attempt.showFailure(nullptr); });
  });
  _disconnect = addTrailingButton(t().integrations.disconnect_button, prefix + "-disconnect", "outlined");
  _disconnect->signal_clicked().connect([this] { start([this] { return disconnect(); }); });

  _targetText = Gtk::make_managed<Gtk::Label>();
  _targetText->set_name(prefix + "-sync-target-text");
  _targetText->set_xalign(0);
  _targetText->get_style_context()->add_class("sign-in-tile-small");
  secondRow().pack_start(*_targetText, Gtk::PACK_EXPAND_WIDGET);
  _targetButton = Gtk::make_managed<Gtk::Button>();
  _targetButton->set_name(prefix + "-sync-target-button");
  _targetButton->get_style_context()->add_class("text");
  _targetButton->signal_clicked().connect([this] { openTargetDialog(); });
  secondRow().pack_start(*_targetButton, Gtk::PACK_SHRINK);
}

void SyncTargetTile::refresh() {
  const Shown shown = read();
  const bool connected = shown.status == ConnectionStatus::connected;
  setSubtitle(connected && shown.accountName ? _texts.connectedAs(*shown.accountName) : _texts.subtitle);
  if (busy() || shown.status == ConnectionStatus::connecting)
    showTrailing(spinner());
  else
    showTrailing(connected ? _disconnect : _connect);
  if (!connected) {
    secondRow().hide();
    return;
  }
  if (!_watchingTarget) {
    _watchingTarget = true;
    watchTarget();
  }
  const bool chosen = hasTarget();
  _targetText->set_text(chosen ? _texts.targetSet : _texts.targetUnset);
  _targetButton->set_label(chosen ? _texts.changeButton : _texts.chooseButton);
  revealWidget(secondRow());
}

}  // namespace tovra
