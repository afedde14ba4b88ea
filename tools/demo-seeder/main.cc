// tovra-demo-seeder [--dir DIR] [--user-id ID] [--secret KEY=VALUE]...
//
// Writes today's demo day (demo_day.h), its week (demo_week.h) and the eight weeks before (demo_history.h) into the app's local records database in DIR (default: the
// app's application-support directory). Run it while the app is not running. The records stay on this
// device: nothing is queued for upload. Each --secret goes into the app's credential store (an
// integration's demo token, for pictures of connected integrations).
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "app/core/async/run_until_complete.h"
#include "app/core/sqlite/database.h"
#include "app/platform/credentials/credential_store.h"
#include "app/platform/desktop/app_support_dir.h"
#include "app/store/local_record_store.h"
#include "app/store/records_database.h"
#include "tools/demo-seeder/demo_day.h"
#include "tools/demo-seeder/demo_history.h"
#include "tools/demo-seeder/demo_week.h"

using namespace tovra;

namespace {

Task<int> seed(std::filesystem::path dir, std::optional<std::string> userId) {
  std::shared_ptr<sqlite::Database> db = co_await openRecordsDatabase(dir);
  co_await migrateRecordsDatabase(db);
  demo::DemoDay day = demo::demoDay(DateTime::now(), userId);
  demo::DemoWeek week = demo::demoWeek(DateTime::now(), userId, day.categories);
  demo::DemoHistory history = demo::demoHistory(DateTime::now(), userId, day.categories);
  std::vector<models::HourlyCategoryAggregate> todayBlocks = demo::blockAggregates(day.sessions, userId, day.categories);
  auto write = [day, week, history, todayBlocks](sqlite::Connection& c) {
    LocalRecordStore store(c);
    for (const auto& category : day.categories) store.upsert(category);
    for (const auto& session : day.sessions) store.upsert(session);
    for (const auto& task : day.tasks) store.upsert(task);
    for (const auto& rule : day.builtInRules) store.upsert(rule);
    for (const auto& task : week.tasks) store.upsert(task);
    for (const auto& aggregate : week.aggregates) store.upsert(aggregate);
    for (const auto& summary : week.summaries) store.upsert(summary);
    for (const auto& session : history.sessions) store.upsert(session);
    for (const auto& aggregate : history.aggregates) store.upsert(aggregate);
    for (const auto& summary : history.summaries) store.upsert(summary);
    for (const auto& aggregate : todayBlocks) store.upsert(aggregate);
    return static_cast<int>(day.sessions.size());
  };
  co_return co_await db->run(std::move(write));
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::filesystem::path> dir;
  std::optional<std::string> userId;
  std::vector<std::pair<std::string, std::string>> secrets;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dir" && i + 1 < argc) {
      dir = argv[++i];
    } else if (arg == "--user-id" && i + 1 < argc) {
      userId = argv[++i];
    } else if (arg == "--secret" && i + 1 < argc && std::strchr(argv[i + 1], '=')) {
      const std::string pair = argv[++i];
      secrets.emplace_back(pair.substr(0, pair.find('=')), pair.substr(pair.find('=') + 1));
    } else {
      std::fprintf(stderr, "usage: tovra-demo-seeder [--dir DIR] [--user-id ID] [--secret KEY=VALUE]...\n");
      return 2;
    }
  }
  try {
    const std::filesystem::path target = dir ? *dir : appSupportDir();
    std::filesystem::create_directories(target);
    const int sessions = runUntilComplete(seed(target, userId));
    std::printf("Seeded the demo day: %d sessions in %s\n", sessions, target.c_str());
    SecretServiceCredentialStore credentials;
    for (const auto& [key, value] : secrets) runUntilComplete(credentials.write(key, value));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tovra-demo-seeder: %s\n", e.what());
    return 1;
  }
}
