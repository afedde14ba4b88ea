#include "app/components/first_frame.h"
#include "app/views/integrations_view.h"

#include <glibmm/main.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/settings.h>

#include "app/components/coach_mark_overlay.h"
#include "app/components/component_style.h"
#include "app/components/settings/settings_card.h"
#include "app/components/widget_disposal.h"
#include "app/components/widget_liveness.h"
#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/integrations/integration_provider_table.h"
#include "app/providers/integrations/show_microsoft_integrations_provider.h"
#include "app/providers/section_tour_notifier.h"
#include "app/providers/theme_state_notifier.h"
#include "app/views/integrations/integration_tile_table.h"

namespace tovra {

namespace {

constexpr const char* kTag = "IntegrationsView";

constexpr const char* kCss = R"css(
#integrations-view { background-color: @tovra_window_bg; }
.integrations-title { font-size: 28px; font-weight: 900; letter-spacing: -0.5px; }
.integrations-subtitle { font-size: 13px; color: @tovra_text_muted; }
.integrations-section-title { font-size: 11px; font-weight: bold; color: @tovra_text_muted; }
.integrations-divider { background-color: @tovra_divider; min-height: 1px; }
.integrations-empty-title { font-size: 15px; font-weight: bold; }
.integrations-empty-subtitle { font-size: 12px; color: @tovra_text_muted; }
.integrations-empty-icon { color: @tovra_text_muted; }
.integrations-more { border: 1px dashed alpha(@tovra_text, 0.15); border-radius: 8px; padding: 14px 16px; }
.integrations-more.dark { border-color: alpha(white, 0.12); }
.integrations-more-title { font-weight: bold; color: @tovra_text_muted; }
.integrations-more-subtitle { font-size: 12px; color: @tovra_text_muted; }
)css";

bool themeIsDark() { return Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme().get_value(); }

Gtk::Label* label(const std::string& text, const char* styleClass, float xalign = 0) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(xalign);
  l->set_line_wrap(true);
  l->get_style_context()->add_class(styleClass);
  return l;
}

CatalogueInputs readInputs(ProviderContainer& c) {
  CatalogueInputs in;
  in.showMicrosoft = c.read(showMicrosoftIntegrationsProvider);
  for (const IntegrationRow& row : kIntegrations) in.with(row.id, c.read(integrationStatusProvider(row.id)));
  return in;
}

Gtk::Widget* emptyState() {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  box->set_name("integrations-empty-state");
  box->property_margin() = 0;
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  inner->set_margin_start(24);
  inner->set_margin_end(24);
  inner->set_margin_top(32);
  inner->set_margin_bottom(32);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("application-x-addon-symbolic", Gtk::ICON_SIZE_DIALOG);
  icon->set_pixel_size(40);
  icon->get_style_context()->add_class("integrations-empty-icon");
  inner->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* title = label(t().integrations.empty_state_title, "integrations-empty-title", 0.5);
  title->set_margin_top(12);
  title->set_justify(Gtk::JUSTIFY_CENTER);
  inner->pack_start(*title, Gtk::PACK_SHRINK);
  auto* subtitle = label(t().integrations.empty_state_subtitle, "integrations-empty-subtitle", 0.5);
  subtitle->set_margin_top(4);
  subtitle->set_justify(Gtk::JUSTIFY_CENTER);
  inner->pack_start(*subtitle, Gtk::PACK_SHRINK);
  box->pack_start(*inner, Gtk::PACK_SHRINK);
  return box;
}

// Where further integrations will stand.
Gtk::Widget* morePlaceholder(bool dark) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_name("more-integrations-placeholder");
  row->get_style_context()->add_class("integrations-more");
  if (dark) row->get_style_context()->add_class("dark");
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("list-add-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  icon->set_pixel_size(20);
  icon->get_style_context()->add_class("integrations-empty-icon");
  row->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(*label(t().integrations.more_integrations_title, "integrations-more-title"), Gtk::PACK_SHRINK);
  texts->pack_start(*label(t().integrations.more_integrations_subtitle, "integrations-more-subtitle"),
                    Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  return row;
}

// The frames only: the tiles have left them already.
void removeAll(Gtk::Box& box) { destroyChildren(box); }

}  // namespace

IntegrationsView::IntegrationsView(ProviderContainer& container)
    : IntegrationsView(desktopTileContext(container), TokenPageHosts{}) {}

IntegrationsView::IntegrationsView(IntegrationTileContext context, TokenPageHosts hosts)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      _context(std::move(context)),
      _hosts(std::move(hosts)),
      _container(*_context.container) {
  installComponentStyle("integrations-view", kCss);
  set_name("integrations-view");

  _header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  _header->set_name("integrations-header");
  _header->set_margin_start(28);
  _header->set_margin_end(28);
  _header->set_margin_top(28);
  _header->pack_start(*label(t().integrations.title, "integrations-title"), Gtk::PACK_SHRINK);
  _header->pack_start(*label(t().integrations.subtitle, "integrations-subtitle"), Gtk::PACK_SHRINK);
  pack_start(*_header, Gtk::PACK_SHRINK);

  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_margin_top(28);
  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  list->set_name("integrations-list");
  list->set_margin_start(28);
  list->set_margin_end(28);
  list->set_margin_bottom(28);
  _connectedArea = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  _availableArea = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  _availableArea->set_margin_top(20);
  _availableArea->set_no_show_all(true);
  _endArea = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  _endArea->set_margin_top(12);
  _endArea->set_margin_bottom(20);
  list->pack_start(*_connectedArea, Gtk::PACK_SHRINK);
  list->pack_start(*_availableArea, Gtk::PACK_SHRINK);
  list->pack_start(*_endArea, Gtk::PACK_SHRINK);
  scroller->add(*list);
  pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);

  auto changed = [this](const auto&, const auto&) { _regroupSoon(); };
  _subscriptions.push_back(_container.listen(showMicrosoftIntegrationsProvider, changed));
  for (const IntegrationRow& row : kIntegrations)
    _subscriptions.push_back(_container.listen(integrationStatusProvider(row.id), changed));
  _subscriptions.push_back(_container.listen(themeStateProvider, changed));
  _regroup();

  std::weak_ptr<bool> alive = _alive;
  _firstDraw = whenFirstDrawnAndIdle(*this, [this, alive] {
    if (alive.lock()) _showTourIfDue();
  });
}

IntegrationsView::~IntegrationsView() {
  *_alive = false;
  _alive.reset();
  _subscriptions.clear();
  _pending.disconnect();
  _firstDraw.disconnect();
  if (auto tour = _tour.lock()) tour->abandon();
  // A tile in its place goes with the view once the reference taken in _tileFor is dropped. One a
  // regroup took out is afloat on a reference of gtkmm's as well, so it is destroyed here; taking the
  // placed ones out too would leave each afloat, never to be finalized.
  for (auto& [id, tile] : _tiles) {
    const bool afloat = !tile->get_parent() && g_object_is_floating(tile->gobj());
    tile->unreference();
    if (afloat) delete tile;
  }
}

Gtk::Widget* IntegrationsView::tile(IntegrationTileId id) const {
  for (IntegrationTileId shown : _shown)
    if (shown == id) return _tiles.at(id);
  return nullptr;
}

void IntegrationsView::_regroupSoon() {
  if (_pending.connected()) return;
  _pending = Glib::signal_idle().connect([this] {
    _regroup();
    return false;
  });
}

Gtk::Widget* IntegrationsView::_tileFor(IntegrationTileId id) {
  auto found = _tiles.find(id);
  if (found != _tiles.end()) return found->second;
  IntegrationTileFactory factory = tileFactoryFor(id, _hosts);
  Gtk::Widget* tile = factory ? factory(_context) : nullptr;
  if (!tile) {
    tile = Gtk::make_managed<Gtk::Label>(std::string(tileKeyPrefix(id)));
  }
  tile->reference();  // kept across regroups, with whatever dialog it has open
  _tiles.emplace(id, tile);
  return tile;
}

Gtk::Widget* IntegrationsView::_section(const std::string& title, const char* name,
                                        const std::vector<IntegrationTileId>& ids) {
  const bool dark = themeIsDark();
  auto* section = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* heading = label(title, "integrations-section-title");
  heading->set_margin_start(4);
  section->pack_start(*heading, Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) {
      auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
      divider->get_style_context()->add_class("integrations-divider");
      column->pack_start(*divider, Gtk::PACK_SHRINK);
    }
    column->pack_start(*_tileFor(ids[i]), Gtk::PACK_SHRINK);
  }
  auto* card = Gtk::make_managed<SettingsCard>(dark, _container.read(themeStateProvider).platform, *column);
  card->set_name(name);
  section->pack_start(*card, Gtk::PACK_SHRINK);
  return section;
}

void IntegrationsView::_regroup() {
  const CatalogueGroups groups = groupCatalogue(readInputs(_container));
  // Tiles leave their old places first: only the frames around them are made anew.
  for (auto& [id, tile] : _tiles)
    if (Gtk::Container* parent = tile->get_parent()) parent->remove(*tile);
  removeAll(*_connectedArea);
  removeAll(*_availableArea);
  removeAll(*_endArea);

  if (groups.showsEmptyState())
    _connectedArea->pack_start(*emptyState(), Gtk::PACK_SHRINK);
  else
    _connectedArea->pack_start(
        *_section(t().integrations.connected_section_title, "connected-integrations-section", groups.connected),
        Gtk::PACK_SHRINK);
  if (groups.showsAvailableSection()) {
    _availableArea->pack_start(
        *_section(t().integrations.available_section_title, "available-integrations-section", groups.available),
        Gtk::PACK_SHRINK);
    _availableArea->show();
  } else {
    _availableArea->hide();
  }
  _endArea->pack_start(*morePlaceholder(themeIsDark()), Gtk::PACK_SHRINK);

  _shown = groups.connected;
  _shown.insert(_shown.end(), groups.available.begin(), groups.available.end());
  _connectedArea->show_all();
  // The area itself opts out of show_all (it stays hidden without tiles), so its content is shown here.
  for (Gtk::Widget* child : _availableArea->get_children()) child->show_all();
  _endArea->show_all();
}

void IntegrationsView::_showTourIfDue() {
  if (_tour.lock() || _container.read(integrationsTourCompletedProvider)) return;
  if (!WidgetLiveness(*this).mounted()) return;
  Gtk::Overlay* host = nullptr;
  for (Gtk::Widget* w = get_parent(); w && !host; w = w->get_parent()) host = dynamic_cast<Gtk::Overlay*>(w);
  if (!host) return;
  const bool dark = themeIsDark();
  struct Step {
    Gtk::Widget* anchor;
    CalloutSide side;
    const char* identifier;
    const char* title;
    const char* body;
  };
  const Step steps[] = {
      {_header, CalloutSide::bottom, "header", "Connect your tools",
       "Link calendars and task trackers so Tovra can pull in your schedule and to-dos automatically."},
      {_connectedArea, CalloutSide::bottom, "connected_section", "Your connected tools live here",
       "Once you connect an integration it moves up here, where you can manage its accounts anytime."},
      {_availableArea, CalloutSide::top, "available_section", "Browse what you can connect",
       "Calendars, task trackers, and email \u2014 pick any integration below to pull your schedule and to-dos into "
       "Tovra."},
      {tile(tourExampleIntegration()), CalloutSide::bottom, "connect_example", "Tap Connect to get started",
       "Every integration works the same way \u2014 hit Connect, follow the prompts, and you're synced in seconds."},
  };
  std::vector<TourTarget> targets;
  // A step whose anchor is not on screen (no available section once everything is connected) is left out.
  for (const Step& step : steps)
    if (step.anchor && step.anchor->get_mapped())
      targets.push_back(buildTourTarget(step.side, step.body, step.identifier, dark, *step.anchor, step.title));
  if (targets.empty()) return;
  ProviderContainer* container = &_container;
  auto complete = [container] {
    spawn(container->read(integrationsTourCompletedProvider.notifier()).completeTour(), kTag);
  };
  _tour = showCompletingCoachMarkTour(*host, complete, std::move(targets));
}

}  // namespace tovra
