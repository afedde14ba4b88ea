// A consistent copy of an SQLite database, as bytes to upload.
//
// Reading the file of a database in use misses the commits still in its write-ahead log and may catch a
// page half-written, so SQLite makes the copy (VACUUM INTO a private temp file next to the database,
// read, then deleted): a snapshot of one moment with every commit made before it. A session still
// running ends in the copy at the moment given; the database's own stays running.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/core/async/task.h"
#include "app/core/sqlite/database.h"
#include "app/core/time/date_time.h"

namespace tovra {

// The bytes of `file`, copied on the worker of `open` (the same database, in use) when it is given and
// still open, else over a read-only connection of its own on a worker. Sessions without an end end at `at`.
Task<std::string> snapshotDatabase(std::shared_ptr<sqlite::Database> open, std::filesystem::path file, DateTime at);

}  // namespace tovra
