// Whether a file can serve as the records database: the check a restored backup passes before it may
// replace the user's database.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tovra {

// Why `file` cannot be the records database, or none when it can: it must start with the SQLite header,
// pass PRAGMA integrity_check, record a migration version this program knows, and hold every table that
// version has; then a scratch copy of it must take this program's migrations and end with every table
// and column this program's schema has. Blocking; reads the file only (the copy is made next to it and
// removed).
std::optional<std::string> recordsDatabaseFault(const std::filesystem::path& file);

// Removes from `directory` the scratch copies (with their side files) of checks whose process died
// during them; those of checks running in this process stay. Blocking; returns how many copies went.
int removeLeftoverScratchCopies(const std::filesystem::path& directory);

}  // namespace tovra
