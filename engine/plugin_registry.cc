#include "engine/plugin_registry.h"

#include <utility>

namespace tovra {

PluginRegistrar::PluginRegistrar(std::string plugin_name, std::shared_ptr<BinaryMessenger> messenger,
                                 GtkWidget* view, std::shared_ptr<std::vector<PluginRegistration>> records,
                                 size_t index)
    : _pluginName(std::move(plugin_name)),
      _messenger(std::move(messenger)),
      _view(view),
      _records(std::move(records)),
      _index(index) {}

PluginRegistrar::~PluginRegistrar() { (*_records)[_index].released = true; }

PluginRegistry::PluginRegistry(std::shared_ptr<BinaryMessenger> messenger, GtkWidget* view)
    : _messenger(std::move(messenger)), _view(view), _records(std::make_shared<std::vector<PluginRegistration>>()) {}

std::shared_ptr<PluginRegistrar> PluginRegistry::registrar_for(const std::string& plugin_name) {
  _records->push_back(PluginRegistration{plugin_name, false});
  return std::make_shared<PluginRegistrar>(plugin_name, _messenger, _view, _records, _records->size() - 1);
}

}  // namespace tovra
