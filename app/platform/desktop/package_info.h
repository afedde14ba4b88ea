// What the app knows about its own installation: its name, version and where its executable is.
#pragma once

#include <filesystem>
#include <string>

namespace tovra {

struct PackageInfo {
  std::string appName;  // "Tovra"
  std::string version;  // the build's version, e.g. "1.0.0"
  std::filesystem::path executablePath;  // absolute; empty when the system does not tell
  std::string buildNumber;  // empty: the builds of this platform carry none

  static PackageInfo current();
};

}  // namespace tovra
