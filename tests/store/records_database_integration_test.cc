#include "app/store/records_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/core/async/run_until_complete.h"
#include "app/store/local_record_store.h"
#include "app/store/records_migrations.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

TEST(RecordsDatabase, CreatedPrivateMigratedOnItsWorkerAndMigratedOnlyOnce) {
  testing::TempDir dir;
  const mode_t previousMask = ::umask(022);
  auto scenario = [](std::filesystem::path directory) -> Task<std::pair<std::size_t, std::size_t>> {
    auto db = co_await openRecordsDatabase(directory);
    auto first = co_await migrateRecordsDatabase(db);
    auto write = [](sqlite::Connection& c) {
      LocalRecordStore store(c);
      store.upsert(models::Task{.id = "t1", .title = "Plan", .status = "backlog"});
    };
    co_await db->run(std::move(write));
    co_await db->close();

    auto reopened = co_await openRecordsDatabase(directory);
    auto second = co_await migrateRecordsDatabase(reopened);
    auto count = [](sqlite::Connection& c) { return LocalRecordStore(c).get<models::Task>().size(); };
    std::size_t tasks = co_await reopened->run(count);
    co_await reopened->close();
    EXPECT_EQ(tasks, 1u);
    co_return std::make_pair(first.size(), second.size());
  };
  auto [first, second] = runUntilComplete(scenario(dir.path()));
  ::umask(previousMask);
  EXPECT_EQ(first, recordsMigrations().size());
  EXPECT_EQ(second, 0u);

  struct stat info {};
  ASSERT_EQ(::stat((dir / "tovra_repository.sqlite").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);
}

}  // namespace
}  // namespace tovra
