// The tracking and privacy settings page: the tracking switch, the two exclusion lists and the
// analytics consent.
#include <memory>

#include "app/components/settings/exclusion_dialog.h"
#include "app/components/settings/settings_card.h"
#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/analytics/analytics_consent_notifier.h"
#include "app/providers/core_providers.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/settings/exclusion_list_editor.h"
#include "app/services/tracking/tracking_service.h"
#include "app/views/settings_page.h"
#include "app/views/settings_pages.h"

namespace tovra {

namespace {

constexpr const char* kTag = "TrackingSettings";

Task<void> reloadExclusions(std::shared_ptr<TrackingService> tracking) { co_await tracking->loadBlacklist(); }

class TrackingSettings final : public SettingsPage {
 public:
  explicit TrackingSettings(ProviderContainer& graph) : SettingsPage(graph) {
    set_name("settings-page-tracking");
    watch(trackingStateProvider);
    watch(analyticsConsentProvider);
    rebuildNow();
  }

 private:
  void _openList(const std::string& title, const char* key) {
    ProviderContainer* graph = &_graph;
    // The tracking service is read at each change: the graph may have made a new one meanwhile.
    auto editor = std::make_shared<ExclusionListEditor>(*_graph.read(sharedPreferencesProvider), key, [graph] {
      return reloadExclusions(graph->read(trackingServiceProvider));
    });
    openExclusionDialog(*this, title, std::move(editor));
  }

  void build() override {
    const auto& texts = t().preferences;
    ProviderContainer* graph = &_graph;
    pack_start(*cardOf({settingsSwitchTile("settings-auto-tracking", texts.auto_tracking, texts.auto_tracking_subtitle,
                                           _graph.read(trackingStateProvider), true,
                                           [graph, page = this, alive = alive()](bool) {
                                             auto tracking = graph->read(trackingStateProvider.notifier()).shared_from_this();
                                             spawn(tracking->toggleTracking(), kTag);
                                             // Without a signed-in user nothing changes: the switch goes back.
                                             if (*alive) page->rebuildSoon();
                                           })}),
               Gtk::PACK_SHRINK);

    pack_start(*Gtk::make_managed<SettingsSectionHeader>(texts.section_privacy, isDark()), Gtk::PACK_SHRINK);
    auto* apps = settingsTile(texts.excluded_apps,
                              {.name = "settings-excluded-apps",
                               .subtitle = texts.excluded_apps_subtitle,
                               .trailingIcon = "action-unavailable-symbolic",
                               .onTap = [this, alive = alive()] {
                                 if (*alive) _openList(t().preferences.excluded_apps, TrackingService::kExcludedAppsKey);
                               }});
    auto* sites = settingsTile(texts.excluded_websites,
                               {.name = "settings-excluded-websites",
                                .subtitle = texts.excluded_websites_subtitle,
                                .trailingIcon = "web-browser-symbolic",
                                .onTap = [this, alive = alive()] {
                                  if (*alive)
                                    _openList(t().preferences.excluded_websites, TrackingService::kExcludedDomainsKey);
                                }});
    auto* analytics = settingsSwitchTile("settings-analytics", texts.analytics_consent, texts.analytics_consent_subtitle,
                                         _graph.read(analyticsConsentProvider), true, [graph](bool granted) {
                                           spawn(graph->read(analyticsConsentProvider.notifier()).setConsent(granted), kTag);
                                         });
    pack_start(*cardOf({apps, sites, analytics}), Gtk::PACK_SHRINK);
  }
};

}  // namespace

Gtk::Widget* makeTrackingSettings(ProviderContainer& graph) { return Gtk::make_managed<TrackingSettings>(graph); }

}  // namespace tovra
