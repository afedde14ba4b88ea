// Requests to the dashboard shell from outside it (the tray, the settings' tour replays):
//
//   pendingNavigationProvider   a main section to show, or none; the shell shows it and clears it
//   settingsSectionProvider     the settings page on show; kept for the whole run, so the settings
//                               open where they were left
#pragma once

#include <optional>

#include "app/platform/state/state_provider.h"

namespace tovra {

enum class AppSection { reports, categories, calendar, settings, integrations };

enum class SettingsSection { general, tracking, data, ai, account, help, about };

extern const StateProvider<std::optional<AppSection>> pendingNavigationProvider;
extern const StateProvider<SettingsSection> settingsSectionProvider;

}  // namespace tovra
