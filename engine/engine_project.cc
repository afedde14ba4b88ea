#include "engine/engine_project.h"

#include <glib.h>

namespace tovra {

EngineProject::EngineProject() : _appLibraryPath(default_app_library_path()) {}

void EngineProject::set_entrypoint_arguments(const char* const* arguments) {
  _arguments.clear();
  for (const char* const* p = arguments; p && *p; ++p) _arguments.emplace_back(*p);
}

std::string EngineProject::default_app_library_path() {
  const char* overridden = g_getenv(kAppLibraryEnv);
  if (overridden && *overridden) return overridden;
  std::string dir = ".";
  if (gchar* exe = g_file_read_link("/proc/self/exe", nullptr)) {
    gchar* exeDir = g_path_get_dirname(exe);
    dir = exeDir;
    g_free(exeDir);
    g_free(exe);
  }
  return dir + "/lib/libtovra_app.so";
}

}  // namespace tovra
