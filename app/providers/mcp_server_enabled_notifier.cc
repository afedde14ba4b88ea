#include "app/providers/mcp_server_enabled_notifier.h"

#include <memory>

#include "app/config/app_config.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/providers/core_providers.h"

namespace tovra {

McpServerEnabledNotifier::McpServerEnabledNotifier(PreferencesStore& preferences, bool enabledByDefault)
    : Notifier(preferences.getBool(kKey).value_or(enabledByDefault)), _preferences(preferences) {}

Task<void> McpServerEnabledNotifier::setEnabled(bool enabled) {
  if (enabled == state()) co_return;
  setState(enabled);
  _preferences.setBool(kKey, enabled);
}

const NotifierProvider<McpServerEnabledNotifier> mcpServerEnabledProvider(
    [](Ref& ref) {
      return std::make_shared<McpServerEnabledNotifier>(*ref.watch(sharedPreferencesProvider),
                                                        AppConfig::instance().mcpServerEnabledByDefault);
    },
    {.name = "mcpServerEnabledProvider"});

}  // namespace tovra
