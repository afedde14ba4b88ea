// The files of an SQLite database on disk, moved as one: the main file with its -wal, -shm and -journal.
//
// A database is never unlinked to make room: it is renamed aside, with its write-ahead log merged in
// first, so the file kept holds every commit and opens on its own.
#pragma once

#include <filesystem>
#include <string>

#include "app/core/time/date_time.h"

namespace tovra {

// Deletes the database and its side files (those that exist).
void removeDatabaseFiles(const std::filesystem::path& file);
// Deletes only the side files (-wal, -shm, -journal) of `file`, those that exist.
void removeDatabaseSideFiles(const std::filesystem::path& file);

// Moves `file` (log merged in) onto `kept`, replacing an earlier copy. Nothing happens when `file` does
// not exist. Blocking; throws std::filesystem::filesystem_error when a rename fails.
void keepDatabaseAs(const std::filesystem::path& file, const std::filesystem::path& kept);

// Moves `file` (log merged in) to "<file>.<label>-<UTC time>" ("-2", "-3"… when taken) and returns that
// path. Blocking; throws std::filesystem::filesystem_error when the rename fails.
std::filesystem::path setDatabaseAside(const std::filesystem::path& file, const std::string& label, DateTime now);

// Makes renames in `directory` durable.
void syncDirectory(const std::filesystem::path& directory);

}  // namespace tovra
