// The app's bundled data (images and the like): "data" beside the running program, where the build and
// the installation put it.
#pragma once

#include <filesystem>

namespace tovra {

// `relative` under the data directory; relative to the working directory when the program's own path
// is unknown.
std::filesystem::path appDataPath(const std::filesystem::path& relative);

}  // namespace tovra
