// Reading back what the code under test left on disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tovra::testing {

// The file's bytes, or "" when it cannot be read.
std::string readFile(const std::filesystem::path& file);

// The rows of `table` in the SQLite database `file`, opened read-only; -1 when the count has no value.
std::int64_t countRows(const std::filesystem::path& file, const std::string& table);

}  // namespace tovra::testing
