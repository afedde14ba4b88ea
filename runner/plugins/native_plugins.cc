#include "runner/plugins/native_plugins.h"

#include "runner/plugins/deep_links_plugin.h"

namespace {

// Only deep links have a native side here: a second start hands its link to the running instance. The
// app library does the others' work itself (the tray's indicator, opening URLs, the time-zone name, the
// inert update check), and nothing in it asks for a file dialog, so those registrations only claim the
// plugin's registrar.
void deepLinksPluginRegister(tovra::PluginRegistrar& registrar) { deep_links_plugin_register(registrar); }
void desktopUpdaterPluginRegister(tovra::PluginRegistrar&) {}
void fileDialogsPluginRegister(tovra::PluginRegistrar&) {}
void timeZonePluginRegister(tovra::PluginRegistrar&) {}
// Crash reporting runs entirely in the app library; its native side deliberately registers nothing.
void crashReportingPluginRegister(tovra::PluginRegistrar&) {}
void trayPluginRegister(tovra::PluginRegistrar&) {}
void openUrlPluginRegister(tovra::PluginRegistrar&) {}

struct NativePlugin {
  const char* name;
  void (*registerWith)(tovra::PluginRegistrar&);
};

constexpr NativePlugin kPlugins[] = {
    {"DeepLinksPlugin", deepLinksPluginRegister},
    {"DesktopUpdaterPlugin", desktopUpdaterPluginRegister},
    {"FileDialogsPlugin", fileDialogsPluginRegister},
    {"TimeZonePlugin", timeZonePluginRegister},
    {"CrashReportingPlugin", crashReportingPluginRegister},
    {"TrayPlugin", trayPluginRegister},
    {"OpenUrlPlugin", openUrlPluginRegister},
};

}  // namespace

void register_native_plugins(tovra::PluginRegistry& registry) {
  for (const NativePlugin& plugin : kPlugins) {
    std::shared_ptr<tovra::PluginRegistrar> registrar = registry.registrar_for(plugin.name);
    plugin.registerWith(*registrar);
  }
}
