// TokenConnectTile: one of the tiles that connect with a pasted credential, and its connect dialog.
//
// The tile shows the service, "Connected as …" only when connected under a known name, and one control
// by status: Connect (opens the dialog), a spinner while connecting, Disconnect (at once). The dialog
// opens the token page (or, for the sign-in members, a fresh sign-in on every press), takes the
// trimmed field values and hands them to the notifier; a failure shows inline and keeps the dialog open
// until it is closed: the member's text for a refusal, or the cause the service threw (not reached, not
// configured in this build). No toast either way. An empty field is asked for by name instead of
// connecting; a dialog of several fields (a site-token member) labels each field above it.
//
// Widget names (prefix of the member): "<prefix>-tile", "<prefix>-subtitle", "<prefix>-connect",
// "<prefix>-connecting", "<prefix>-disconnect"; the dialog "<prefix>-connect-dialog" with
// "<prefix>-get-token-link" / "<prefix>-get-code-link", "<prefix>-token-field" / "<prefix>-code-field"
// (a site-token member also "<prefix>-site-field", "<prefix>-email-field", each field's label "<field>-label"),
// "<prefix>-connect-failure",
// "<prefix>-dialog-cancel", "<prefix>-dialog-connect".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtkmm/box.h>

#include "app/platform/state/provider_subscription.h"
#include "app/views/integrations/integration_tile_context.h"
#include "app/views/integrations/token_tile_binding.h"
#include "app/views/integrations/token_tile_members.h"

namespace Gtk {
class Button;
class Entry;
class Label;
class Spinner;
class Window;
}  // namespace Gtk

namespace tovra {

class TokenConnectTile : public Gtk::Box {
 public:
  // The context outlives the tile.
  TokenConnectTile(const TokenTileMember& member, TokenTileBinding binding, const IntegrationTileContext& context,
                   TokenPageHosts hosts);
  ~TokenConnectTile() override;

  void openConnectDialog();
  // The open dialog, or nullptr.
  Gtk::Window* dialog() const;

 private:
  struct Dialog;
  void _showState();
  void _pressLink();
  void _connect();
  void _closeDialog();

  const TokenTileMember& _member;
  TokenTileBinding _binding;
  const IntegrationTileContext& _context;
  TokenPageHosts _hosts;
  ProviderSubscription _subscription;
  std::shared_ptr<Dialog> _dialog;

  Gtk::Label* _subtitle = nullptr;
  Gtk::Button* _connectButton = nullptr;
  Gtk::Spinner* _spinner = nullptr;
  Gtk::Button* _disconnectButton = nullptr;
};

// The factory of a token tile for the catalogue.
IntegrationTileFactory tokenTileFactory(IntegrationTileId id, TokenPageHosts hosts);

}  // namespace tovra
