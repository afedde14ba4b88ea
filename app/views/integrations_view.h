// IntegrationsView: every outside service the app connects to, split into a connected and an available
// section (app/views/integrations/integration_catalogue.h), each tile in catalogue order. The tiles
// connect and disconnect themselves; the screen only regroups them whenever a connection changes, so a
// tile (and any dialog it has open) lives as long as the screen. The first visit starts a tour.
//
// Widget names: "integrations-view", "integrations-header", "connected-integrations-section",
// "integrations-empty-state", "available-integrations-section", "more-integrations-placeholder"; each
// tile's own ("<provider id>-tile").
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <gtkmm/box.h>
#include <sigc++/connection.h>

#include "app/platform/state/provider_container.h"
#include "app/views/integrations/integration_catalogue.h"
#include "app/views/integrations/integration_tile_context.h"
#include "app/views/integrations/token_tile_members.h"

namespace tovra {

class CoachMarkOverlay;

class IntegrationsView : public Gtk::Box {
 public:
  // The desktop's browser, clipboard and toast, and the public token pages.
  explicit IntegrationsView(ProviderContainer& container);
  // `context.container` must outlive the view.
  IntegrationsView(IntegrationTileContext context, TokenPageHosts hosts);
  ~IntegrationsView() override;

  // The tile of `id`, or nullptr when the catalogue does not hold it now.
  Gtk::Widget* tile(IntegrationTileId id) const;
  std::shared_ptr<CoachMarkOverlay> tour() const { return _tour.lock(); }

 private:
  void _regroupSoon();
  void _regroup();
  Gtk::Widget* _tileFor(IntegrationTileId id);
  Gtk::Widget* _section(const std::string& title, const char* name, const std::vector<IntegrationTileId>& ids);
  void _showTourIfDue();

  IntegrationTileContext _context;
  TokenPageHosts _hosts;
  ProviderContainer& _container;
  std::vector<ProviderSubscription> _subscriptions;
  sigc::connection _pending;
  sigc::connection _firstDraw;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  std::weak_ptr<CoachMarkOverlay> _tour;

  std::map<IntegrationTileId, Gtk::Widget*> _tiles;  // made once, each with a reference of ours
  std::vector<IntegrationTileId> _shown;
  Gtk::Box* _header = nullptr;
  Gtk::Box* _connectedArea = nullptr;
  Gtk::Box* _availableArea = nullptr;
  Gtk::Box* _endArea = nullptr;
};

}  // namespace tovra
