// Where the user's preference row reads the device's time zone and the app's language: the device's own
// unless the container overrides it (tests pin them).
#pragma once

#include "app/platform/state/provider.h"
#include "app/services/settings/user_preferences_service.h"

namespace tovra {

extern const Provider<UserPreferencesService::Sources> userPreferenceSourcesProvider;

}  // namespace tovra
