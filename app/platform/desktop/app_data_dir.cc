#include "app/platform/desktop/app_data_dir.h"

#include "app/platform/desktop/package_info.h"

namespace tovra {

std::filesystem::path appDataPath(const std::filesystem::path& relative) {
  const std::filesystem::path program = PackageInfo::current().executablePath;
  return program.parent_path() / "data" / relative;
}

}  // namespace tovra
