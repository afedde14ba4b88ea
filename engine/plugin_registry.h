// Native plugins register through a registrar obtained by plugin name. The registry records every
// registrar it hands out and whether it was released, so that tests can see what was registered and in
// which order.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/binary_messenger.h"

namespace tovra {

struct PluginRegistration {
  std::string plugin_name;
  bool released = false;
};

class PluginRegistrar {
 public:
  PluginRegistrar(std::string plugin_name, std::shared_ptr<BinaryMessenger> messenger, GtkWidget* view,
                  std::shared_ptr<std::vector<PluginRegistration>> records, size_t index);
  ~PluginRegistrar();
  PluginRegistrar(const PluginRegistrar&) = delete;
  PluginRegistrar& operator=(const PluginRegistrar&) = delete;

  const std::string& plugin_name() const { return _pluginName; }
  const std::shared_ptr<BinaryMessenger>& messenger() const { return _messenger; }
  // The engine view the plugin serves; not owned.
  GtkWidget* view() const { return _view; }

 private:
  std::string _pluginName;
  std::shared_ptr<BinaryMessenger> _messenger;
  GtkWidget* _view;
  std::shared_ptr<std::vector<PluginRegistration>> _records;
  size_t _index;
};

class PluginRegistry {
 public:
  PluginRegistry(std::shared_ptr<BinaryMessenger> messenger, GtkWidget* view);

  // Release the registrar (drop the pointer) once the plugin has registered.
  std::shared_ptr<PluginRegistrar> registrar_for(const std::string& plugin_name);

  // Every registrar handed out, in order.
  const std::vector<PluginRegistration>& registrations() const { return *_records; }

 private:
  std::shared_ptr<BinaryMessenger> _messenger;
  GtkWidget* _view;
  std::shared_ptr<std::vector<PluginRegistration>> _records;
};

}  // namespace tovra
