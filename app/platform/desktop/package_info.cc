#include "app/platform/desktop/package_info.h"

#include <system_error>

#include "app/build_settings.h"

namespace tovra {

PackageInfo PackageInfo::current() {
  PackageInfo info;
  info.appName = "Tovra";
  info.version = build_settings::kVersion;
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) info.executablePath = exe;
  return info;
}

}  // namespace tovra
