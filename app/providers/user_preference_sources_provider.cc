#include "app/providers/user_preference_sources_provider.h"

namespace tovra {

const Provider<UserPreferencesService::Sources> userPreferenceSourcesProvider(
    [](Ref&) { return UserPreferencesService::deviceSources(); }, {.name = "userPreferenceSourcesProvider"});

}  // namespace tovra
