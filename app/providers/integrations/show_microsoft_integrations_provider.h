// Whether the integrations screen shows the Outlook calendar and Teams tiles. Always false: both stay
// hidden, while their services and connection states exist all the same.
#pragma once

#include "app/platform/state/provider.h"

namespace tovra {

extern const Provider<bool> showMicrosoftIntegrationsProvider;

}  // namespace tovra
