#include "app/providers/integrations/show_microsoft_integrations_provider.h"

namespace tovra {

const Provider<bool> showMicrosoftIntegrationsProvider([](Ref&) { return false; },
                                                       {.name = "showMicrosoftIntegrationsProvider"});

}  // namespace tovra
