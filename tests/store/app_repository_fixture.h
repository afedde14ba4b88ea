// A configured repository against the development backend, in a scratch directory, on virtual time.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <glib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "app/config/app_config.h"
#include "app/core/async/main_loop.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/ids/uuid.h"
#include "app/core/log/app_logger.h"
#include "app/models/any_record.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/store/app_repository.h"
#include "app/store/data_storage_preference.h"
#include "app/store/records_database.h"
#include "tests/support/async_helpers.h"
#include "tests/support/dev_backend_fixture.h"
#include "tests/support/fake_credential_store.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_env.h"

namespace tovra::testing {

inline unsigned fileMode(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 0777;
}

// A record of each type that the development backend accepts from `userId`.
template <class R>
R sampleRecord(const std::string& userId) {
  using namespace models;
  const std::string id = Uuid::v4();
  const DateTime when = DateTime::local(2026, 3, 5, 9, 0);
  auto category = std::make_shared<const Category>(Category::builtInMiscellaneous());
  auto project = std::make_shared<const Project>(Project{.id = Uuid::v4(), .userId = userId, .displayName = "P", .colorHex = "#112233"});
  if constexpr (std::is_same_v<R, AppSession>) return R{.id = id, .userId = userId, .appName = "Slack", .startTime = when};
  if constexpr (std::is_same_v<R, CategorizationRequest>) return R{.id = id, .appName = "Slack", .createdAt = when};
  if constexpr (std::is_same_v<R, Category>) return R{.id = 5000, .userId = userId, .displayName = "Mine", .colorHex = "#123456"};
  if constexpr (std::is_same_v<R, DailySummary>) return R{.id = id, .userId = userId, .date = DateTime::local(2026, 3, 5)};
  if constexpr (std::is_same_v<R, FeedbackEntry>) return R{.id = id, .userId = userId, .category = "bug", .message = "Hi"};
  if constexpr (std::is_same_v<R, HourlyAppAggregate>)
    return R{.id = id, .userId = userId, .appName = "Slack", .category = category, .hour = DateTime::utc(2026, 3, 5, 8), .durationSeconds = 60};
  if constexpr (std::is_same_v<R, HourlyCategoryAggregate>)
    return R{.id = id, .userId = userId, .category = category, .hour = DateTime::utc(2026, 3, 5, 8), .durationSeconds = 60};
  if constexpr (std::is_same_v<R, HourlyProjectAggregate>)
    return R{.id = id, .userId = userId, .project = project, .hour = DateTime::utc(2026, 3, 5, 8), .durationSeconds = 60};
  if constexpr (std::is_same_v<R, Project>) return R{.id = id, .userId = userId, .displayName = "P", .colorHex = "#112233"};
  if constexpr (std::is_same_v<R, ProjectAssignmentRule>) return R{.id = id, .userId = userId, .appName = "Code", .project = project};
  if constexpr (std::is_same_v<R, models::Task>) return R{.id = id, .userId = userId, .title = "Write", .status = "backlog"};
  if constexpr (std::is_same_v<R, TrackingRule>) return R{.id = id, .userId = userId, .appName = "Slack", .category = category};
  if constexpr (std::is_same_v<R, UserCategorySetting>) return R{.id = id, .userId = userId, .categoryId = 9, .isFocusCategory = true};
}

class RepositoryTest : public ::testing::Test {
 protected:
  RepositoryTest() {
    AppConfig::replaceForTesting(AppConfig::builtIn());
    DataPreferences::setCurrent(DataStoragePreference::cloudSync);
    DataPreferences::setLostAt(std::nullopt);
    auto& environment = AppRepository::environment();
    environment = {};
    environment.applicationSupportDirectoryProvider = [support = supportDir()] { return support; };
    environment.preferences = preferences.get();
    environment.credentials = &credentials;
  }
  ~RepositoryTest() override {
    runUntilComplete(AppRepository::resetForTesting());
    AppRepository::environment() = {};
    DataPreferences::setCurrent(DataStoragePreference::cloudSync);
    DataPreferences::setLostAt(std::nullopt);
    AppConfig::replaceForTesting(AppConfig::builtIn());
  }

  std::filesystem::path supportDir() const { return dir / "support"; }
  std::filesystem::path recordsFile() const { return supportDir() / std::string(kRecordsDatabaseFileName); }
  std::filesystem::path queueFile() const { return supportDir() / std::string(kUploadQueueDatabaseFileName); }

  void configure(std::string url = {}) {
    runUntilComplete(AppRepository::configure(kClientKey, url.empty() ? backend.baseUrl() : url));
  }
  AppRepository& repository() { return AppRepository::instance(); }

  std::string signUp(const std::string& email = "ann@example.com") {
    return signUpAccount(AppRepository::backendClient().auth(), email).user.id;
  }

  std::vector<HttpJob> jobs() { return runUntilComplete(repository().uploadQueue().jobs()); }

  // Adds a job as the queue would have stored it, created `ageSeconds` ago.
  void seedJob(const std::string& method, const std::string& pathAndQuery, const std::string& body, int ageSeconds = 60) {
    const std::int64_t created = clock.nowMicros() / 1000 - ageSeconds * 1000;
    auto insert = [=, url = backend.baseUrl() + pathAndQuery](sqlite::Connection& c) {
      c.execute(
          "INSERT INTO HttpJobs (attempts, body, encoding, headers, locked, request_method, updated_at, url, created_at) "
          "VALUES (1, ?, 'utf-8', '{\"apikey\":\"\",\"Authorization\":\"\",\"Content-Type\":\"application/json\"}', 0, ?, ?, ?, ?)",
          {body, method, created, url, created});
    };
    runUntilComplete(onDatabase(repository().uploadQueue().database(), std::move(insert)));
  }

  // Adds a job as the queue sets one aside, queued for `owner` ('' unknown, as by an older build).
  void seedSetAsideJob(const std::string& owner, const std::string& pathAndQuery, const std::string& body) {
    auto insert = [=, url = backend.baseUrl() + pathAndQuery, now = clock.nowMicros() / 1000](sqlite::Connection& c) {
      c.execute(
          "INSERT INTO HttpJobsSetAside (attempts, body, encoding, headers, request_method, url, created_at, owner, record_key, "
          "status, refusals, set_aside_at) VALUES (60, ?, 'utf-8', '{}', 'POST', ?, ?, ?, '', 409, 60, ?)",
          {body, url, now, owner, now});
    };
    runUntilComplete(onDatabase(repository().uploadQueue().database(), std::move(insert)));
  }
  std::vector<std::string> setAsideBodies() {
    std::vector<std::string> out;
    for (const auto& job : runUntilComplete(repository().uploadQueue().setAsideJobs())) out.push_back(job.body);
    return out;
  }

  // Moves the clock without firing timers, so queued jobs become old enough for a flush.
  void age(std::chrono::seconds by) { clock.setNowMicros(clock.nowMicros() + std::chrono::microseconds(by).count()); }

  VirtualScheduler clock;
  ScopedScheduler scoped{clock};
  devbackend::DevBackend backend{testBackendOptions()};
  TempDir dir;
  std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(dir / "preferences.json");
  FakeCredentialStore credentials;
};

}  // namespace tovra::testing
