// AppRepository against the development backend: configuration, storage modes, reads and clearing.
#include "app/store/app_repository.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/core/async/capture_failure.h"
#include "app/core/async/when_all.h"
#include "app/models/record_adapter.h"
#include "app/platform/backend/backend_errors.h"
#include "app/store/one_time_reset.h"
#include "app/store/records_database.h"
#include "tests/store/app_repository_fixture.h"

namespace tovra {
namespace {

using models::RecordType;
using std::chrono::seconds;
using testing::LogCapture;
using testing::RepositoryTest;
using testing::sampleRecord;
using testing::settle;
using Mode = DataStoragePreference;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

bool backendHasRow(devbackend::DevBackend& backend, std::string_view table, const Json& id) {
  for (const auto& row : backend.tableRows(std::string(table)))
    if (row.value("id", Json()) == id) return true;
  return false;
}

class AppRepositoryTest : public RepositoryTest {};

TEST_F(AppRepositoryTest, InstanceBeforeConfigureIsAStateError) {
  try {
    AppRepository::instance();
    FAIL() << "no error";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "AppRepository must be configured first.");
  }
}

TEST_F(AppRepositoryTest, ASecondConfigureDoesNothing) {
  configure();
  auto first = AppRepository::sharedInstance();
  BackendClient* client = &AppRepository::backendClient();

  configure("http://127.0.0.1:1");
  runUntilComplete(AppRepository::configure("other-key", backend.baseUrl()));
  EXPECT_EQ(AppRepository::sharedInstance(), first);
  EXPECT_EQ(&AppRepository::backendClient(), client);
  EXPECT_EQ(AppRepository::backendClient().url(), backend.baseUrl());
  EXPECT_EQ(AppRepository::backendClient().anonKey(), "client-key");
}

TEST_F(AppRepositoryTest, ConfiguresStartedTogetherMakeOneRepository) {
  std::vector<Task<void>> both;
  both.push_back(AppRepository::configure("client-key", backend.baseUrl()));
  both.push_back(AppRepository::configure("client-key", backend.baseUrl()));
  runUntilComplete(whenAll(std::move(both)));
  auto first = AppRepository::sharedInstance();
  ASSERT_TRUE(first);
  EXPECT_TRUE(repository().uploadQueue().isRunning());
}

TEST_F(AppRepositoryTest, AConfigureThatJoinedAFailingOneFailsToo) {
  preferences->setBool(AppRepository::kQueueResetDoneKey, true);
  std::filesystem::create_directories(queueFile());  // the upload queue database cannot be opened
  auto configureCaptured = []() -> Task<std::exception_ptr> {
    co_return co_await captureFailure(AppRepository::configure(testing::kClientKey, "http://127.0.0.1:1"));
  };
  std::vector<Task<std::exception_ptr>> both;
  both.push_back(configureCaptured());
  both.push_back(configureCaptured());
  const std::vector<std::exception_ptr> failures = runUntilComplete(whenAll(std::move(both)));
  EXPECT_TRUE(failures[0]);
  EXPECT_TRUE(failures[1]);  // not told "configured" while the slot stays empty
  EXPECT_THROW(AppRepository::instance(), std::logic_error);
}

TEST_F(AppRepositoryTest, ConfigureCreatesBothDatabasesPrivateAndStartsTheQueue) {
  configure();
  EXPECT_EQ(repository().databasesDirectory(), supportDir());
  EXPECT_EQ(testing::fileMode(recordsFile()), 0600u);
  EXPECT_EQ(testing::fileMode(queueFile()), 0600u);
  EXPECT_TRUE(repository().uploadQueue().isRunning());
  EXPECT_EQ(preferences->getBool(AppRepository::kQueueResetDoneKey), true);
  EXPECT_TRUE(jobs().empty());
}

// Every record type in every storage mode: writes of the types kept on the device add no job and never
// reach the backend; the others are queued (while the backend fails), uploaded by the next flush, and
// deleted on the backend too.
TEST_F(AppRepositoryTest, EachTypeInEachModeIsKeptLocalOrQueuedAndUploaded) {
  configure();
  const std::string user = signUp();
  for (Mode mode : {Mode::offlineOnly, Mode::offlineWithBackup, Mode::cloudSync}) {
    DataPreferences::setCurrent(mode);
    for (RecordType type : models::kAllRecordTypes) {
      models::visitRecordType(type, [&]<class R>(std::type_identity<R>) {
        const auto name = std::string(models::recordTypeName(type)) + " in mode " + std::string(storageKeyOf(mode));
        const auto& description = models::adapterDescription(type);
        const bool local = AppRepository::shouldBypassRemote(type);
        R record = sampleRecord<R>(user);
        const Json id = models::RecordAdapter<R>::toBackendRow(record)["id"];
        backend.clearRequests();
        backend.script({"POST", "/rest/v1/", 503, R"({"message":"down"})", -1});

        R stored = runUntilComplete(repository().upsert(record));
        EXPECT_TRUE(stored.caskId) << name;
        EXPECT_EQ(runUntilComplete(repository().localDatabase().get<R>(RecordQuery::whereEquals("id", id))).size(), 1u) << name;
        const std::size_t queued = jobs().size();
        EXPECT_EQ(queued, local ? 0u : 1u) << name;

        backend.clearScripts();
        age(seconds(6));
        runUntilComplete(repository().flushOfflineQueue());
        EXPECT_TRUE(jobs().empty()) << name;
        EXPECT_EQ(backendHasRow(backend, description.backendTable, id), !local) << name;

        EXPECT_TRUE(runUntilComplete(repository().remove(stored))) << name;
        EXPECT_TRUE(runUntilComplete(repository().localDatabase().get<R>(RecordQuery::whereEquals("id", id))).empty()) << name;
        // Categorisation requests are anonymous: nobody may delete them on the backend.
        const bool keptByBackend = !local && type == RecordType::CategorizationRequest;
        EXPECT_EQ(backendHasRow(backend, description.backendTable, id), keptByBackend) << name;
        EXPECT_EQ(backend.requestsTo("POST", "/rest/v1/").size(), local ? 0u : 2u) << name;
        EXPECT_EQ(backend.requestsTo("DELETE", "/rest/v1/").size(), local ? 0u : 1u) << name;
      });
    }
  }
}

TEST_F(AppRepositoryTest, AQueuedWriteGoesOutLaterWithTheCurrentToken) {
  configure();
  signUp();
  backend.script({"POST", "/rest/v1/tasks", 503, "{}", 1});
  models::Task task = sampleRecord<models::Task>(AppRepository::backendClient().auth().currentUser()->id);
  runUntilComplete(repository().upsert(task));
  ASSERT_EQ(jobs().size(), 1u);

  // The token rotates before the queue gets to the job.
  const std::string current = runUntilComplete(AppRepository::backendClient().auth().refreshSession()).accessToken;
  backend.clearRequests();
  clock.advance(seconds(5));  // the queue's tick
  settle();

  auto posts = backend.requestsTo("POST", "/rest/v1/tasks");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(findHeader(posts[0].headers, "Authorization"), "Bearer " + current);
  EXPECT_EQ(findHeader(posts[0].headers, "apikey"), "client-key");
  EXPECT_TRUE(jobs().empty());
  EXPECT_TRUE(backendHasRow(backend, "tasks", *task.id));
}

TEST_F(AppRepositoryTest, AWriteWithoutABackendStandsLocallyAndStaysQueued) {
  std::string deadUrl;
  {
    LoopbackServer gone;
    deadUrl = gone.baseUrl();
  }
  configure(deadUrl);
  models::Category category = sampleRecord<models::Category>("u1");
  models::Category stored = runUntilComplete(repository().upsert(category));
  EXPECT_TRUE(stored.caskId);
  EXPECT_EQ(runUntilComplete(repository().get<models::Category>(ReadPolicy::localOnly)).size(), 1u);
  std::vector<HttpJob> left = jobs();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_FALSE(left[0].locked);
  // A delete the backend cannot confirm reports false; the local row is gone all the same.
  EXPECT_FALSE(runUntilComplete(repository().remove(stored)));
  EXPECT_TRUE(runUntilComplete(repository().get<models::Category>(ReadPolicy::localOnly)).empty());
}

TEST_F(AppRepositoryTest, OfflineReadsOfRulesStillFetchFromTheBackendAndTasksStayLocal) {
  configure();
  const std::string user = signUp();
  // A rule and a task that exist only on the backend.
  models::TrackingRule rule = sampleRecord<models::TrackingRule>(user);
  models::Task task = sampleRecord<models::Task>(user);
  runUntilComplete(AppRepository::backendClient().from("tracking_rules").upsert(models::TrackingRuleAdapter::toBackendRow(rule)));
  runUntilComplete(AppRepository::backendClient().from("tasks").upsert(models::TaskAdapter::toBackendRow(task)));
  DataPreferences::setCurrent(Mode::offlineOnly);
  backend.clearRequests();

  EXPECT_TRUE(runUntilComplete(repository().get<models::TrackingRule>()).empty());  // the local rows at once
  EXPECT_TRUE(runUntilComplete(repository().get<models::Task>()).empty());
  settle();  // the background fetch

  EXPECT_EQ(backend.requestsTo("GET", "/rest/v1/tracking_rules").size(), 1u);
  EXPECT_EQ(backend.requests().back().query.find("select=%2A%2Ccategory%3Acategories%28%2A%29"), 0u);
  EXPECT_TRUE(backend.requestsTo("GET", "/rest/v1/tasks").empty());
  auto rules = runUntilComplete(repository().get<models::TrackingRule>(ReadPolicy::localOnly));
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].id, rule.id);
  ASSERT_TRUE(rules[0].category);
  EXPECT_EQ(rules[0].category->id, models::Category::kMiscellaneousId);
  EXPECT_TRUE(runUntilComplete(repository().get<models::Task>(ReadPolicy::awaitRemote)).empty());
}

TEST_F(AppRepositoryTest, ReadPoliciesMeetAFailingBackendAsDocumented) {
  configure();
  const std::string user = signUp();
  models::Category local = runUntilComplete(repository().localDatabase().upsert(sampleRecord<models::Category>(user)));
  backend.script({"GET", "/rest/v1/categories", 503, R"({"message":"down"})", -1});

  // Always hydrate: the local rows, the failure only logged.
  LogCapture log;
  EXPECT_EQ(runUntilComplete(repository().get<models::Category>()).size(), 1u);
  settle();
  EXPECT_TRUE(log.has("Background fetch of Category failed"));
  // Await remote: the failure reaches the caller.
  EXPECT_THROW(runUntilComplete(repository().get<models::Category>(ReadPolicy::awaitRemote)), RestError);
  // Await remote when none exist: local rows without asking; none and a failure give an empty list.
  backend.clearRequests();
  EXPECT_EQ(runUntilComplete(repository().get<models::Category>(ReadPolicy::awaitRemoteWhenNoneExist)).size(), 1u);
  EXPECT_TRUE(backend.requests().empty());
  EXPECT_TRUE(runUntilComplete(repository().get<models::Category>(RecordQuery::whereEquals("displayName", "Other"),
                                                                   ReadPolicy::awaitRemoteWhenNoneExist))
                  .empty());
  EXPECT_EQ(backend.requests().size(), 1u);
}

TEST_F(AppRepositoryTest, AwaitRemoteStoresTheBackendRowsBeforeAnswering) {
  configure();
  const std::string user = signUp();
  models::Task task = sampleRecord<models::Task>(user);
  runUntilComplete(AppRepository::backendClient().from("tasks").upsert(models::TaskAdapter::toBackendRow(task)));

  auto found = runUntilComplete(repository().get<models::Task>(RecordQuery::whereEquals("title", "Write"), ReadPolicy::awaitRemote));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, task.id);
  EXPECT_TRUE(found[0].caskId);
  EXPECT_EQ(backend.requestsTo("GET", "/rest/v1/tasks").back().query.find("title=eq.Write") != std::string::npos, true);
}

TEST_F(AppRepositoryTest, OverlappingAssociationLookupsShareOneRead) {
  configure();
  signUp();
  backend.clearRequests();
  auto lookup = [this] { return repository().getAssociation<models::TrackingRule>(RecordQuery::whereEquals("appName", "Nothing")); };
  std::vector<Task<std::optional<std::vector<models::TrackingRule>>>> together;
  together.push_back(lookup());
  together.push_back(lookup());
  auto results = runUntilComplete(whenAll(std::move(together)));
  EXPECT_FALSE(results[0]);
  EXPECT_FALSE(results[1]);
  EXPECT_EQ(backend.requestsTo("GET", "/rest/v1/tracking_rules").size(), 1u);

  EXPECT_FALSE(runUntilComplete(lookup()));
  EXPECT_EQ(backend.requestsTo("GET", "/rest/v1/tracking_rules").size(), 2u);
}

// The names the files set aside got in `directory`, with the given marker.
std::vector<fs::path> setAside(const fs::path& directory, const std::string& marker) {
  std::vector<fs::path> found;
  for (const auto& item : fs::directory_iterator(directory))
    if (item.path().filename().string().find(marker) != std::string::npos) found.push_back(item.path());
  std::sort(found.begin(), found.end());
  return found;
}

// The sessions of a records database file, read as the next start would.
std::vector<std::string> sessionIdsIn(const fs::path& file) {
  std::vector<std::string> ids;
  for (const auto& row : sqlite::Connection::open(file, sqlite::OpenMode::readOnly).query("SELECT id FROM AppSession ORDER BY id"))
    ids.push_back(row.getText("id").value_or(""));
  return ids;
}

TEST_F(AppRepositoryTest, ClearAllLocalDataKeepsTheClearedDatabaseAndLeavesFreshWorkingFiles) {
  configure();
  const std::string user = signUp();
  const models::AppSession session = runUntilComplete(repository().upsert(sampleRecord<models::AppSession>(user)));
  backend.script({"POST", "/rest/v1/tasks", 503, "{}", 1});
  runUntilComplete(repository().upsert(sampleRecord<models::Task>(user)));
  ASSERT_EQ(jobs().size(), 1u);
  auto old = AppRepository::sharedInstance();

  runUntilComplete(repository().clearAllLocalData());
  EXPECT_THROW(AppRepository::instance(), std::logic_error);
  EXPECT_FALSE(old->uploadQueue().isRunning());
  EXPECT_FALSE(std::filesystem::exists(recordsFile()));
  EXPECT_FALSE(std::filesystem::exists(queueFile()));
  EXPECT_THROW(runUntilComplete(old->get<models::AppSession>(ReadPolicy::localOnly)), DatabaseClosedError);
  // The session existed only here: the cleared database is kept whole, with no log left beside it.
  const fs::path kept = supportDir() / "tovra_repository.before-clear.sqlite";
  EXPECT_EQ(sessionIdsIn(kept), std::vector<std::string>{*session.id});
  EXPECT_FALSE(fs::exists(kept.string() + "-wal"));

  configure();
  EXPECT_NE(AppRepository::sharedInstance(), old);
  EXPECT_TRUE(runUntilComplete(repository().get<models::AppSession>(ReadPolicy::localOnly)).empty());
  EXPECT_TRUE(jobs().empty());
  EXPECT_EQ(testing::fileMode(recordsFile()), 0600u);
  EXPECT_EQ(testing::fileMode(queueFile()), 0600u);
  // Still signed in, and the new files work both ways.
  ASSERT_TRUE(AppRepository::backendClient().auth().currentUser());
  models::Task task = sampleRecord<models::Task>(user);
  runUntilComplete(repository().upsert(task));
  EXPECT_EQ(runUntilComplete(repository().get<models::Task>(ReadPolicy::localOnly)).size(), 1u);
  EXPECT_TRUE(backendHasRow(backend, "tasks", *task.id));

  // One copy: the next clear replaces it with what that clear found.
  const models::AppSession later = runUntilComplete(repository().upsert(sampleRecord<models::AppSession>(user)));
  runUntilComplete(repository().clearAllLocalData());
  EXPECT_EQ(sessionIdsIn(kept), std::vector<std::string>{*later.id});
  EXPECT_EQ(setAside(supportDir(), "before-clear").size(), 1u);
}

TEST_F(AppRepositoryTest, TheOneTimeResetSetsStaleFilesAsideOnceAndStartsFresh) {
  std::filesystem::create_directories(supportDir());
  {
    auto stale = sqlite::Connection::open(recordsFile());
    stale.exec("CREATE TABLE Leftover (x INTEGER)");
    auto queue = sqlite::Connection::open(queueFile());
    queue.exec("CREATE TABLE HttpJobs (id INTEGER PRIMARY KEY AUTOINCREMENT, attempts INTEGER DEFAULT 1, body TEXT, encoding TEXT, "
               "headers TEXT, locked INTEGER DEFAULT 0, request_method TEXT, updated_at INTEGER DEFAULT 0, url TEXT)");
    queue.exec("INSERT INTO HttpJobs (body, request_method, url) VALUES ('{}', 'POST', 'http://127.0.0.1:1/rest/v1/tasks')");
  }
  LogCapture log;
  configure();
  EXPECT_TRUE(log.has("[AppRepository] One-time reset: cleared offline queue and local database successfully."));
  EXPECT_EQ(preferences->getBool(AppRepository::kQueueResetDoneKey), true);
  EXPECT_TRUE(jobs().empty());
  auto leftover = runUntilComplete(testing::onDatabase(repository().localDatabase().database(), [](sqlite::Connection& c) {
    return c.queryOne("SELECT name FROM sqlite_master WHERE name = 'Leftover'").has_value();
  }));
  EXPECT_FALSE(leftover);

  // Both old files are kept whole beside the new ones.
  const auto kept = setAside(supportDir(), ".before-reset-");
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].filename().string().rfind("tovra_repository.sqlite.before-reset-", 0), 0u);
  EXPECT_EQ(kept[1].filename().string().rfind("tovra_upload_queue.sqlite.before-reset-", 0), 0u);
  EXPECT_TRUE(sqlite::Connection::open(kept[0], sqlite::OpenMode::readOnly).queryOne("SELECT name FROM sqlite_master WHERE name = 'Leftover'"));
  EXPECT_EQ(sqlite::Connection::open(kept[1], sqlite::OpenMode::readOnly).query("SELECT id FROM HttpJobs").size(), 1u);
}

// A new installation has nothing to clear, yet its first start said it had cleared the queue and the
// database.
TEST_F(AppRepositoryTest, TheOneTimeResetSaysItClearedOnlyWhenItSetSomethingAside) {
  struct Case {
    const char* name;
    bool oldRecords;
    bool queue;
    bool cleared;
  };
  const Case cases[] = {
      {"a new installation", false, false, false},
      {"an old database", true, false, true},
      {"an upload queue alone", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runUntilComplete(AppRepository::resetForTesting());
    fs::remove_all(supportDir());
    fs::create_directories(supportDir());
    preferences->remove(AppRepository::kQueueResetDoneKey);
    if (c.oldRecords) sqlite::Connection::open(recordsFile()).exec("CREATE TABLE Leftover (x INTEGER)");
    if (c.queue) sqlite::Connection::open(queueFile()).exec("CREATE TABLE HttpJobs (id INTEGER PRIMARY KEY AUTOINCREMENT)");
    LogCapture log;
    configure();
    EXPECT_EQ(log.has("[AppRepository] One-time reset: cleared offline queue and local database successfully."), c.cleared);
    EXPECT_EQ(preferences->getBool(AppRepository::kQueueResetDoneKey), true);
  }
}

TEST_F(AppRepositoryTest, AnUnreadableDatabaseIsSetAsideAndTheStartFailsNamingIt) {
  std::filesystem::create_directories(supportDir());
  const std::string damaged(8192, 'x');
  std::ofstream(recordsFile(), std::ios::binary) << damaged;

  const auto failure = testing::thrown<UnreadableRecordsDatabase>(AppRepository::configure(testing::kClientKey, backend.baseUrl()));
  ASSERT_TRUE(failure);
  const auto kept = setAside(supportDir(), ".corrupt-");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(failure->keptAs(), kept[0]);
  EXPECT_NE(std::string(failure->what()).find(kept[0].string()), std::string::npos);
  std::ifstream in(kept[0], std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), damaged);
  EXPECT_THROW(AppRepository::instance(), std::logic_error);

  // The next start begins with a new database and leaves the kept file alone.
  configure();
  EXPECT_TRUE(runUntilComplete(repository().get<models::AppSession>(ReadPolicy::localOnly)).empty());
  EXPECT_EQ(setAside(supportDir(), ".corrupt-"), kept);
}

TEST_F(AppRepositoryTest, ABusyOldDatabaseEndsTheStartSoTheResetStillRunsLater) {
  std::filesystem::create_directories(supportDir());
  {
    auto stale = sqlite::Connection::open(recordsFile());
    stale.exec("CREATE TABLE Leftover (x INTEGER)");
    stale.exec("INSERT INTO Leftover (x) VALUES (1)");
  }
  {
    // Another process writes to the old database for the whole start.
    sqlite::Connection otherProcess = sqlite::Connection::open(recordsFile());
    otherProcess.exec("BEGIN IMMEDIATE");
    const auto failure = testing::thrown<RecordsDatabaseBusy>(AppRepository::configure(testing::kClientKey, backend.baseUrl()));
    EXPECT_TRUE(failure);
    EXPECT_THROW(AppRepository::instance(), std::logic_error);
    EXPECT_FALSE(preferences->getBool(AppRepository::kQueueResetDoneKey).has_value());
    EXPECT_TRUE(setAside(supportDir(), ".before-reset-").empty());
    // Not migrated: it still reads as older than the reset's cut-off.
    EXPECT_FALSE(otherProcess.queryOne("SELECT name FROM sqlite_master WHERE name = 'MigrationVersions'"));
    otherProcess.exec("ROLLBACK");
  }

  configure();
  EXPECT_EQ(preferences->getBool(AppRepository::kQueueResetDoneKey), true);
  const auto kept = setAside(supportDir(), ".before-reset-");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(sqlite::Connection::open(kept[0], sqlite::OpenMode::readOnly).queryOne("SELECT x FROM Leftover"));
}

TEST_F(AppRepositoryTest, TheResetKeepsADatabaseThatIsAlreadyCurrent) {
  configure();
  const std::string user = signUp();
  runUntilComplete(repository().upsert(sampleRecord<models::AppSession>(user)));
  backend.script({"POST", "/rest/v1/tasks", 503, "{}", 1});
  runUntilComplete(repository().upsert(sampleRecord<models::Task>(user)));
  runUntilComplete(AppRepository::resetForTesting());
  preferences->remove(AppRepository::kQueueResetDoneKey);  // a lost preferences file

  LogCapture log;
  configure();
  EXPECT_FALSE(log.has("cleared offline queue and local database"));
  EXPECT_EQ(runUntilComplete(repository().get<models::AppSession>(ReadPolicy::localOnly)).size(), 1u);
  EXPECT_EQ(jobs().size(), 1u);
  EXPECT_EQ(preferences->getBool(AppRepository::kQueueResetDoneKey), true);
}

TEST_F(AppRepositoryTest, StartUpStepsThatFailAreLoggedAndConfigureGoesOn) {
  std::filesystem::path restoredFrom;
  AppRepository::environment().applyPendingRestore = [&restoredFrom](std::filesystem::path directory) -> Task<bool> {
    restoredFrom = directory;
    throw std::runtime_error("staged file unreadable");
  };
  AppRepository::environment().preferences = nullptr;
  LogCapture log;
  configure();
  EXPECT_EQ(restoredFrom, supportDir());
  EXPECT_TRUE(log.has("[AppRepository] Pending backup restore failed | staged file unreadable"));
  EXPECT_TRUE(log.has("[AppRepository] One-time reset failed"));
  EXPECT_NO_THROW(AppRepository::instance());
}

TEST_F(AppRepositoryTest, AnAppliedRestoreIsLogged) {
  AppRepository::environment().applyPendingRestore = [](std::filesystem::path) -> Task<bool> { co_return true; };
  LogCapture log;
  configure();
  EXPECT_TRUE(log.has("[AppRepository] Applied pending backup restore."));
}

TEST_F(AppRepositoryTest, WithoutItsDirectoryTheDatabasesGoToTheFactoryDefault) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  AppRepository::environment().applicationSupportDirectoryProvider = []() -> std::filesystem::path {
    throw std::filesystem::filesystem_error("no home", std::make_error_code(std::errc::permission_denied));
  };
  LogCapture log;
  configure();
  std::filesystem::current_path(previous);
  EXPECT_TRUE(log.has("[AppRepository] Could not anchor databases path; keeping factory default"));
  EXPECT_TRUE(std::filesystem::exists(dir / "databases" / std::string(kRecordsDatabaseFileName)));
}

}  // namespace
}  // namespace tovra
