// McpServerEnabledNotifier: whether the local agent server may run ("mcp_server_enabled"; default from
// the configuration, on). The server's provider watches it and starts or stops the server.
#pragma once

#include "app/core/async/task.h"
#include "app/platform/state/notifier.h"
#include "app/platform/state/notifier_provider.h"

namespace tovra {

class PreferencesStore;

class McpServerEnabledNotifier final : public Notifier<bool> {
 public:
  static constexpr const char* kKey = "mcp_server_enabled";

  McpServerEnabledNotifier(PreferencesStore& preferences, bool enabledByDefault);

  // Nothing when `enabled` is the state; else the state, then the key.
  Task<void> setEnabled(bool enabled);

 private:
  PreferencesStore& _preferences;
};

extern const NotifierProvider<McpServerEnabledNotifier> mcpServerEnabledProvider;

}  // namespace tovra
