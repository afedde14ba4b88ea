// The per-user application-support directory: $XDG_DATA_HOME/io.tovra/, or ~/.local/share/io.tovra/
// when XDG_DATA_HOME is unset, empty or relative. Databases and the preferences file live here.
#pragma once

#include <filesystem>

namespace tovra {

// Creates the directory (mode 0700; missing parents with the default mode) when it does not exist.
// Reads the environment on every call. Throws std::filesystem::filesystem_error when it cannot be made.
std::filesystem::path appSupportDir();

}  // namespace tovra
