#include "app/store/records_database.h"

#include "app/store/migration.h"
#include "app/store/records_migrations.h"

namespace tovra {

Task<std::shared_ptr<sqlite::Database>> openRecordsDatabase(std::filesystem::path directory) {
  co_return co_await sqlite::Database::open(directory / kRecordsDatabaseFileName);
}

Task<std::vector<std::int64_t>> migrateRecordsDatabase(std::shared_ptr<sqlite::Database> database) {
  co_return co_await database->run(
      [](sqlite::Connection& connection) { return applyMigrations(connection, recordsMigrations()); });
}

}  // namespace tovra
