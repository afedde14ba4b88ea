#include "app/platform/desktop/app_support_dir.h"

#include <glib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace tovra {
namespace {

std::filesystem::path dataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  std::filesystem::path base = (home != nullptr && home[0] == '/') ? home : g_get_home_dir();
  return base / ".local" / "share";
}

}  // namespace

std::filesystem::path appSupportDir() {
  const std::filesystem::path parent = dataHome();
  const std::filesystem::path dir = parent / "io.tovra";
  std::filesystem::create_directories(parent);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    throw std::filesystem::filesystem_error("cannot create the app-support directory", dir,
                                            std::error_code(errno, std::generic_category()));
  if (!std::filesystem::is_directory(dir))
    throw std::filesystem::filesystem_error("the app-support path is not a directory", dir,
                                            std::make_error_code(std::errc::not_a_directory));
  return dir;
}

}  // namespace tovra
