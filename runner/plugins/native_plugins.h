// The native plugins the runner registers with the engine. Each gets its own registrar, released as
// soon as it has registered.
#pragma once

#include "engine/plugin_registry.h"

// Registers, in this order: deep links, desktop updater, file dialogs, time-zone name, crash reporting,
// tray, opening URLs.
void register_native_plugins(tovra::PluginRegistry& registry);
