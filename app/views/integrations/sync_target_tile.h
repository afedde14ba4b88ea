// SyncTargetTile: the tiles of trackers that connect through a browser sign-in and, once
// connected, offer a second row to choose the two-way sync target. Spinner while busy or connecting;
// Disconnect (at once) when connected; else Connect, which runs the member's connect flow.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/providers/integrations/integration_connection_state.h"
#include "app/views/integrations/sign_in_tile.h"

namespace tovra {

struct SyncTargetTileTexts {
  std::string title;
  std::string subtitle;
  std::function<std::string(const std::string& account)> connectedAs;
  std::string failure;
  std::string targetUnset;
  std::string targetSet;
  std::string chooseButton;
  std::string changeButton;
};

class SyncTargetTile : public SignInTile {
 protected:
  SyncTargetTile(const IntegrationTileContext& context, const std::string& prefix, const char* icon,
                 SyncTargetTileTexts texts);

  struct Shown {
    ConnectionStatus status = ConnectionStatus::disconnected;
    std::optional<std::string> accountName;
  };
  virtual Shown read() const = 0;
  // The target is read (and watched) only once connected: the sync service behind it needs the app's
  // repository, which a disconnected tile has no reason to reach.
  virtual void watchTarget() = 0;
  virtual bool hasTarget() const = 0;
  virtual Task<void> connectFlow(SignInSurface surface) = 0;
  virtual Task<void> disconnect() = 0;
  virtual void openTargetDialog() = 0;

  void refresh() override;

 private:
  SyncTargetTileTexts _texts;
  Gtk::Button* _connect = nullptr;
  Gtk::Button* _disconnect = nullptr;
  Gtk::Label* _targetText = nullptr;
  Gtk::Button* _targetButton = nullptr;
  bool _watchingTarget = false;
};

}  // namespace tovra
