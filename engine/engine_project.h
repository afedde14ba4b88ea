// Where the app library lives and what its entry point is given.
#pragma once

#include <string>
#include <vector>

namespace tovra {

// The environment variable that overrides the app library's path (tests load a small stand-in app).
inline constexpr char kAppLibraryEnv[] = "TOVRA_APP_LIBRARY";

class EngineProject {
 public:
  // The library is $TOVRA_APP_LIBRARY when set and non-empty, else <exe dir>/lib/libtovra_app.so.
  EngineProject();

  const std::string& app_library_path() const { return _appLibraryPath; }
  void set_app_library_path(std::string path) { _appLibraryPath = std::move(path); }

  const std::vector<std::string>& entrypoint_arguments() const { return _arguments; }
  void set_entrypoint_arguments(std::vector<std::string> arguments) { _arguments = std::move(arguments); }
  // From a NULL-terminated array (may be NULL).
  void set_entrypoint_arguments(const char* const* arguments);

  static std::string default_app_library_path();

 private:
  std::string _appLibraryPath;
  std::vector<std::string> _arguments;
};

}  // namespace tovra
