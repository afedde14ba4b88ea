#include "app/providers/navigation_providers.h"

namespace tovra {

const StateProvider<std::optional<AppSection>> pendingNavigationProvider(
    [](Ref&) { return std::optional<AppSection>(); }, {.name = "pendingNavigationProvider"});

const StateProvider<SettingsSection> settingsSectionProvider([](Ref&) { return SettingsSection::general; },
                                                             {.name = "settingsSectionProvider"});

}  // namespace tovra
