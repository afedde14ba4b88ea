// Whether the integrations screen shows the tiles of the catalogue's microsoftOnly rows. Always false:
// they stay hidden, while their services and connection states exist all the same.
#pragma once

#include "app/platform/state/provider.h"

namespace tovra {

extern const Provider<bool> showMicrosoftIntegrationsProvider;

}  // namespace tovra
