#include "runner/plugins/native_plugins.h"

#include "runner/plugins/deep_links_plugin.h"

namespace {

// The plugins' native sides come with the features that use them; until then a registration only
// claims the plugin's registrar. The tray needs none: the app library drives its indicator itself.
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
