// The local records database, "tovra_repository.sqlite" in the databases directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/sqlite/database.h"

namespace tovra {

inline constexpr std::string_view kRecordsDatabaseFileName = "tovra_repository.sqlite";

// Opens (creating with mode 0600) the records database in `directory`, on its own worker.
Task<std::shared_ptr<sqlite::Database>> openRecordsDatabase(std::filesystem::path directory);

// Brings the database to the current schema on its worker; returns the versions applied.
Task<std::vector<std::int64_t>> migrateRecordsDatabase(std::shared_ptr<sqlite::Database> database);

}  // namespace tovra
