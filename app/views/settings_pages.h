// The seven settings pages, each a SettingsPage (widget name "settings-page-<section>").
#pragma once

#include <functional>

#include "app/platform/state/provider_container.h"
#include "app/providers/navigation_providers.h"

namespace Gtk {
class Widget;
}

namespace tovra {

// `signOut`: the dashboard shell's sign-out, for the account page.
Gtk::Widget* makeSettingsPage(SettingsSection section, ProviderContainer& graph, std::function<void()> signOut);

Gtk::Widget* makeGeneralSettings(ProviderContainer& graph);
Gtk::Widget* makeTrackingSettings(ProviderContainer& graph);
Gtk::Widget* makeDataSettings(ProviderContainer& graph);
Gtk::Widget* makeAiSettings(ProviderContainer& graph);
Gtk::Widget* makeAccountSettings(ProviderContainer& graph, std::function<void()> signOut);
Gtk::Widget* makeHelpSettings(ProviderContainer& graph);
Gtk::Widget* makeAboutSettings(ProviderContainer& graph);

}  // namespace tovra
