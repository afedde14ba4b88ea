// The app's start against the development backend: the steps in their order, what each leaves behind
// for the next, and a failing step that ends the start with its name and reason.
#include "app/app_startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/core/async/capture_failure.h"
#include "app/core/async/completer.h"
#include "app/core/async/main_loop.h"
#include "app/core/async/scheduler.h"
#include "app/core/async/spawn.h"
#include "app/core/sqlite/sqlite.h"
#include "app/i18n/locale_settings.h"
#include "app/models/app_session.h"
#include "app/models/hourly_app_aggregate.h"
#include "app/models/task.h"
#include "app/platform/desktop/program_lock.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/providers/analytics/analytics_providers.h"
#include "app/providers/auth_listener.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_shell.h"
#include "app/providers/local_data_reset.h"
#include "app/providers/remote_config_provider.h"
#include "app/providers/restore_at_start_notice.h"
#include "app/providers/restore_on_sign_in.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/backup/backup_service.h"
#include "app/services/tracking/session_heartbeat.h"
#include "app/store/data_storage_preference.h"
#include "app/store/offline/records_database_provider.h"
#include "app/store/records_database.h"
#include "tests/providers/provider_graph_fixture.h"
#include "tests/services/backup/fake_backup_destination.h"
#include "tests/support/file_contents.h"

namespace tovra {
namespace {

using testing::settle;

class AppStartupTest : public testing::RepositoryTest {
 protected:
  AppStartupTest() {
    AppConfig config = AppConfig::builtIn();
    config.supabaseUrl = backend.baseUrl();
    config.supabaseAnonKey = "client-key";
    AppConfig::replaceForTesting(config);
    AppRepository::environment().preferences = nullptr;  // the start opens its own store
  }
  ~AppStartupTest() override {
    endTheRun();
    runUntilComplete(LocaleSettings::instance().setLocale(AppLocale::en));
  }

  // The store the start will open, written beforehand as a previous run would have left it.
  std::filesystem::path preferencesFile() const { return dir / "app-preferences.json"; }
  void previousRun(const std::function<void(PreferencesStore&)>& write) {
    auto store = PreferencesStore::open(preferencesFile());
    write(*store);
    runUntilComplete(store->flush());
  }

  AppStartup::Options options() {
    AppStartup::Options o;
    o.messenger = messenger;
    o.preferencesFile = preferencesFile();
    o.onStep = [this](std::string_view step) { steps.emplace_back(step); };
    o.runApp = [this](AppStartup& started) { graphAtRun = &started.container(); };
    o.analytics.app = analytics.seam;
    return o;
  }

  // Two accounts of the last run, each with the session a sign-in of it leaves stored, and a backup of
  // ada's records: one session, "Restored".
  struct Accounts {
    std::string ada, adaSession, bob, bobSession, adasBackup;
  };
  Accounts lastRunsAccounts() {
    Accounts a;
    configure();
    a.bob = signUp("bob@example.com");
    a.bobSession = credentials.values().at("backend_session");
    a.ada = signUp("ada@example.com");
    a.adaSession = credentials.values().at("backend_session");
    runUntilComplete(AppRepository::resetForTesting());
    testing::TempDir scratch;
    auto database = runUntilComplete(openRecordsDatabase(scratch.path()));
    runUntilComplete(migrateRecordsDatabase(database));
    RecordsDatabaseProvider records(database);
    runUntilComplete(records.upsert(
        models::AppSession{.id = "restored", .userId = a.ada, .appName = "Restored", .startTime = DateTime::local(2026, 1, 5)}));
    runUntilComplete(database->close());
    a.adasBackup = testing::readFile(scratch / std::string(kRecordsDatabaseFileName));
    return a;
  }

  // What the last run left: ada's records (one session, "Current"), and her restore of the backup staged.
  void lastRunStagedTheRestore(const Accounts& a) {
    lastRunLeftAdasRecords(a);
    adaRestoresHerBackup(a);
  }
  // Ada's records of the last run (one session, "Current"), nothing staged.
  void lastRunLeftAdasRecords(const Accounts& a) {
    std::filesystem::remove_all(supportDir());
    std::filesystem::create_directories(supportDir());
    std::filesystem::remove(preferencesFile());
    previousRun([](PreferencesStore& p) { p.setBool(AppRepository::kQueueResetDoneKey, true); });
    auto database = runUntilComplete(openRecordsDatabase(supportDir()));
    runUntilComplete(migrateRecordsDatabase(database));
    RecordsDatabaseProvider records(database);
    runUntilComplete(records.upsert(
        models::AppSession{.id = "current", .userId = a.ada, .appName = "Current", .startTime = DateTime::local(2026, 1, 6)}));
    runUntilComplete(database->close());
  }
  // "Restore latest backup" while ada is signed in: her backup staged for the next start.
  void adaRestoresHerBackup(const Accounts& a) {
    auto destination = std::make_shared<testing::FakeBackupDestination>("dropbox");
    destination->add("tovra_backup_20260105_000000.sqlite", a.adasBackup);
    BackupService staging(*preferences, [support = supportDir()] { return support; }, nullptr,
                          [ada = a.ada] { return std::optional<std::string>(ada); });
    runUntilComplete(staging.restoreLatest(destination));
  }

  // Starts the program with the root view's listener on its authentication events.
  ProviderContainer& start(AppStartup::Options o) {
    startup = std::make_unique<AppStartup>(std::move(o));
    runUntilComplete(startup->run());
    listener = AuthListener::create(startup->container());
    listening = listener->listen();
    settle();
    return startup->container();
  }
  ProviderContainer& start() { return start(options()); }
  // A start after a run that staged ada's restore, with nobody signed in: it waits for her.
  ProviderContainer& startWithAdasRestoreWaiting(const Accounts& a) {
    lastRunStagedTheRestore(a);
    credentials.values().erase("backend_session");
    return start();
  }
  // The window closed: the dashboard, the listener, the graph and the repository go.
  void quit() {
    endTheRun();
    runUntilComplete(AppRepository::resetForTesting());
  }
  void endTheRun() {
    // As the shutdown does: tracking the dashboard started ends before the graph goes.
    if (shell) runUntilComplete(startup->container().read(trackingStateProvider.notifier()).stopTracking());
    if (shell) shell->unmount();
    shell.reset();
    listening = {};
    listener.reset();
    settle();
    startup.reset();
  }
  void signIn(const std::string& email) {
    age(std::chrono::minutes(5));  // long after the account was made: no new sign-up
    runUntilComplete(AppRepository::backendClient().auth().signInWithPassword(email, testing::kPassword));
    settle();
  }
  void signOut() {
    runUntilComplete(AppRepository::backendClient().auth().signOut());
    settle();
  }
  // The dashboard the root view shows once someone is signed in, to its first frame.
  void showTheDashboard() {
    DashboardShell::View view;
    view.showToast = [this](ToastRequest request) { toasts.push_back(request.message); };
    shell = DashboardShell::create(startup->container(), std::move(view));
    shell->frameEnded();
    settle();
  }
  void trackFor(std::chrono::seconds span) {
    for (auto tracked = std::chrono::seconds(0); tracked < span; tracked += std::chrono::seconds(5)) {
      clock.advance(std::chrono::seconds(5));
      settle();
    }
  }
  using Swap = std::function<Task<bool>(std::filesystem::path)>;
  // Holds the next swap of a staged restore (at a sign-in or a clear) until `held` completes, as a
  // program holding the records does.
  void holdTheNextSwap(Completer<void> held) {
    auto& environment = AppRepository::environment();
    environment.applyPendingRestore = [held, swap = environment.applyPendingRestore,
                                       first = std::make_shared<bool>(true)](std::filesystem::path directory) {
      if (std::exchange(*first, false)) return swapOnceReleased(held, swap, std::move(directory));
      return swap(std::move(directory));
    };
  }
  static Task<bool> swapOnceReleased(Completer<void> held, Swap swap, std::filesystem::path directory) {
    co_await held.future();
    co_return co_await swap(std::move(directory));
  }
  // Calls `then` once the next swap's configure has opened the new records, before it is done.
  void whenTheNextSwapHasOpenedTheRecords(std::function<void()> then) {
    auto& environment = AppRepository::environment();
    environment.applyPendingRestore = [then = std::make_shared<std::function<void()>>(std::move(then)),
                                       swap = environment.applyPendingRestore](std::filesystem::path directory) {
      if (*then) onceTheSlotIsFilled(std::exchange(*then, nullptr));
      return swap(std::move(directory));
    };
  }
  static void onceTheSlotIsFilled(std::function<void()> then) {
    postToMain([then = std::move(then)]() mutable {
      if (AppRepository::sharedInstance()) then();
      else onceTheSlotIsFilled(std::move(then));
    });
  }
  // The app names in a records file, read as another program would; none without the file.
  static std::vector<std::string> appNamesIn(const std::filesystem::path& file) {
    std::vector<std::string> names;
    if (!std::filesystem::exists(file)) return names;
    sqlite::Connection records = sqlite::Connection::open(file, sqlite::OpenMode::readOnly);
    for (const auto& row : records.query("SELECT app_name FROM AppSession ORDER BY app_name"))
      names.push_back(row.getText("app_name").value_or(""));
    return names;
  }
  std::filesystem::path keptFile(std::string_view name) const { return supportDir() / std::string(name); }

  std::vector<std::string> storedAppNames() {
    std::vector<std::string> names;
    for (const auto& s : runUntilComplete(AppRepository::instance().get<models::AppSession>(ReadPolicy::localOnly)))
      names.push_back(s.appName);
    return names;
  }

  std::shared_ptr<BinaryMessenger> messenger = std::make_shared<BinaryMessenger>();
  testing::FrontWindowRunner runner{messenger};
  testing::LogCapture logs;
  testing::AnalyticsRecorder analytics;
  std::vector<std::string> steps;
  ProviderContainer* graphAtRun = nullptr;
  std::unique_ptr<AppStartup> startup;
  std::shared_ptr<AuthListener> listener;
  ProviderSubscription listening;
  std::shared_ptr<DashboardShell> shell;
  std::vector<std::string> toasts;
};

TEST_F(AppStartupTest, RunsItsStepsInOrderEachOnWhatTheOnesBeforeLeft) {
  previousRun([](PreferencesStore& p) {
    p.setString("selected_language", "de");
    p.setString("data_storage_preference", "offline_only");
    p.setBool("analytics_enabled", false);
  });
  std::vector<bool> consent;
  analytics.seam.onRestoreEnabled = [&](bool on) { consent.push_back(on); };
  // What the repository finds when it is configured.
  bool repositoryHadPreferences = false;
  AppStartup::Options o = options();
  o.onStep = [&, record = o.onStep](std::string_view step) {
    record(step);
    if (step == "loadDataPreferences")
      repositoryHadPreferences = AppRepository::environment().preferences == &startup->preferences();
  };
  startup = std::make_unique<AppStartup>(o);

  runUntilComplete(startup->run());
  settle();

  EXPECT_EQ(steps, (std::vector<std::string>{"bindEngine", "createConfiguration", "initializeCrashReporting", "logLaunch",
                                             "initializeMonitoring", "waitForEarlierProgram", "openPreferences",
                                             "startRemoteConfiguration", "configureRepository", "loadDataPreferences",
                                             "repairOpenSessions", "restoreAnalyticsConsent", "startAnalytics",
                                             "selectLocale", "buildProviderGraph", "runApp"}));
  EXPECT_EQ(startup->container().read(engineMessengerProvider), messenger);
  ASSERT_TRUE(logs.lines.size() >= 2);
  EXPECT_EQ(logs.lines[0], "[Main] --- Launching Tovra ---");
  EXPECT_EQ(logs.lines[1], "[Main] Supabase Server URL: " + backend.baseUrl());
  EXPECT_TRUE(startup->container().read(remoteConfigServiceProvider)->isInitialized());
  EXPECT_TRUE(repositoryHadPreferences);
  EXPECT_TRUE(AppRepository::hasBackendClient());
  EXPECT_EQ(DataPreferences::current(), DataStoragePreference::offlineOnly);
  EXPECT_EQ(consent, std::vector<bool>{false});
  EXPECT_TRUE(analytics.has("app_started launch_at_login=false signed_in=false"));
  EXPECT_EQ(LocaleSettings::instance().currentLocale(), AppLocale::de);
  ASSERT_EQ(graphAtRun, &startup->container());
  EXPECT_EQ(startup->container().read(sharedPreferencesProvider), &startup->preferences());
}

// The graph reports to the analytics the start was given, not to seams of its own that reach nothing.
TEST_F(AppStartupTest, TheGraphReportsToTheAnalyticsTheStartWasGiven) {
  startup = std::make_unique<AppStartup>(options());
  runUntilComplete(startup->run());
  settle();
  startup->container().read(appAnalyticsProvider).trackLogout();
  EXPECT_TRUE(analytics.has("logout"));
}

// A restore staged by the last run is in place before the repository opens the records database.
TEST_F(AppStartupTest, APendingRestoreIsSwappedInBeforeTheDatabaseOpens) {
  previousRun([](PreferencesStore& p) { p.setBool(AppRepository::kQueueResetDoneKey, true); });
  {
    testing::TempDir backup;
    auto database = runUntilComplete(openRecordsDatabase(backup.path()));
    runUntilComplete(migrateRecordsDatabase(database));
    RecordsDatabaseProvider records(database);
    runUntilComplete(records.upsert(models::AppSession{.id = "restored", .appName = "Restored", .startTime = DateTime::local(2026, 1, 5)}));
    runUntilComplete(database->close());
    std::filesystem::create_directories(supportDir());
    std::filesystem::copy_file(backup / std::string(kRecordsDatabaseFileName), supportDir() / "tovra_restore_pending.sqlite");
  }
  startup = std::make_unique<AppStartup>(options());
  runUntilComplete(startup->run());

  EXPECT_TRUE(logs.has("[AppRepository] Applied pending backup restore."));
  const auto sessions = runUntilComplete(AppRepository::instance().get<models::AppSession>(ReadPolicy::localOnly));
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].appName, "Restored");
}

// A restore used to be swapped in only when no other copy of Tovra held the database at the very moment
// of the check, and for whoever was signed in: a copy still quitting postponed it with only a log line
// (the user went on tracking on the old records, which a later start moved aside), and account A's
// backup replaced account B's records.
TEST_F(AppStartupTest, AStagedRestoreIsAppliedForItsAccountOnceAQuittingCopyLetsGoAndOtherwiseSaysWhy) {
  using Kind = PendingRestoreOutcome::Kind;
  const Accounts accounts = lastRunsAccounts();
  const std::string& adaSession = accounts.adaSession;
  const std::string& bobSession = accounts.bobSession;

  enum class Holder { none, closesWithinTheWait, holdsBeyondIt };
  enum class Who { owner, another, nobody };
  struct Case {
    const char* name;
    Holder holder;
    Who signedIn;
    Kind outcome;
  };
  const Case cases[] = {
      {"nobody holds it, the owner signed in", Holder::none, Who::owner, Kind::applied},
      {"nobody holds it, another account signed in", Holder::none, Who::another, Kind::discarded},
      {"nobody holds it, nobody signed in", Holder::none, Who::nobody, Kind::awaitingOwner},
      {"a quitting copy lets go, the owner signed in", Holder::closesWithinTheWait, Who::owner, Kind::applied},
      {"a quitting copy lets go, another account signed in", Holder::closesWithinTheWait, Who::another, Kind::discarded},
      {"a quitting copy lets go, nobody signed in", Holder::closesWithinTheWait, Who::nobody, Kind::awaitingOwner},
      {"a second copy holds on, the owner signed in", Holder::holdsBeyondIt, Who::owner, Kind::postponed},
      {"a second copy holds on, another account signed in", Holder::holdsBeyondIt, Who::another, Kind::discarded},
      {"a second copy holds on, nobody signed in", Holder::holdsBeyondIt, Who::nobody, Kind::awaitingOwner},
  };
  const std::filesystem::path pending = supportDir() / std::string(kPendingRestoreFileName);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lastRunStagedTheRestore(accounts);
    if (c.signedIn == Who::owner) credentials.values()["backend_session"] = adaSession;
    if (c.signedIn == Who::another) credentials.values()["backend_session"] = bobSession;
    if (c.signedIn == Who::nobody) credentials.values().erase("backend_session");
    // Another copy of Tovra with the database open.
    std::optional<sqlite::Connection> holder;
    std::thread quitting;
    if (c.holder != Holder::none) {
      holder = sqlite::Connection::open(recordsFile());
      holder->queryOne("SELECT COUNT(*) FROM AppSession");
    }
    if (c.holder == Holder::closesWithinTheWait)
      quitting = std::thread([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.reset();
      });
    AppStartup::Options o = options();
    o.restoreHolderWait = std::chrono::seconds(3);
    startup = std::make_unique<AppStartup>(o);

    runUntilComplete(startup->run());
    if (quitting.joinable()) quitting.join();
    holder.reset();

    EXPECT_EQ(startup->container().read(restoreAtStartProvider), c.outcome);
    EXPECT_EQ(storedAppNames(), std::vector<std::string>{c.outcome == Kind::applied ? "Restored" : "Current"});
    // Still staged while it waits for its account or for the other copy; gone once applied or discarded.
    EXPECT_EQ(std::filesystem::exists(pending), c.outcome == Kind::postponed || c.outcome == Kind::awaitingOwner);
    const std::optional<ToastRequest> notice = restoreAtStartNotice(c.outcome);
    if (c.outcome == Kind::postponed) {
      ASSERT_TRUE(notice);
      EXPECT_EQ(notice->message,
                "Your backup is not restored yet: another program has your Tovra records open. Close it; the backup is "
                "restored at the next start.");
    } else if (c.outcome == Kind::applied) {
      ASSERT_TRUE(notice);
      EXPECT_EQ(notice->message, "Your backup is restored: the records you see now are the backup's.");
    } else {
      EXPECT_FALSE(notice);
    }
    if (c.outcome == Kind::discarded) EXPECT_TRUE(logs.has("[BackupService] Pending backup restore discarded"));

    settle();
    startup.reset();
    runUntilComplete(AppRepository::resetForTesting());
  }
}

// A restore the start could not decide on (nobody signed in, or the keyring could not be read) waited
// without a word: the owner's sign-in in that run kept it, the user tracked all day, and the next start
// put the backup over that day's records. Now the owner's sign-in applies it at once and the dashboard
// says so; while it waits, the sign-in screen says what it waits for.
TEST_F(AppStartupTest, ARestoreWaitingForItsAccountIsAppliedWhenItSignsInAndToldWhileItWaits) {
  using Kind = PendingRestoreOutcome::Kind;
  const Accounts accounts = lastRunsAccounts();
  enum class AtStart { storeUnreadable, nobodySignedIn };
  enum class SignsIn { owner, another, nobody };
  struct Case {
    const char* name;
    AtStart atStart;
    SignsIn signsIn;
    Kind notice;  // what is then to be told
    bool restored;
  };
  const Case cases[] = {
      {"keyring unreadable, then the owner signs in", AtStart::storeUnreadable, SignsIn::owner, Kind::applied, true},
      {"keyring unreadable, then another account signs in", AtStart::storeUnreadable, SignsIn::another, Kind::none, false},
      {"keyring unreadable, nobody signs in", AtStart::storeUnreadable, SignsIn::nobody, Kind::ownerUnknown, false},
      {"nobody signed in, then the owner signs in", AtStart::nobodySignedIn, SignsIn::owner, Kind::applied, true},
      {"nobody signed in, then another account signs in", AtStart::nobodySignedIn, SignsIn::another, Kind::none, false},
      {"nobody signed in, nobody signs in", AtStart::nobodySignedIn, SignsIn::nobody, Kind::awaitingOwner, false},
  };
  const std::filesystem::path pending = supportDir() / std::string(kPendingRestoreFileName);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lastRunStagedTheRestore(accounts);
    if (c.atStart == AtStart::storeUnreadable) credentials.values()["backend_session"] = accounts.adaSession;
    else credentials.values().erase("backend_session");
    credentials.setUnavailable(c.atStart == AtStart::storeUnreadable);
    ProviderContainer& graph = start();
    EXPECT_EQ(graph.read(restoreAtStartProvider), c.atStart == AtStart::storeUnreadable ? Kind::ownerUnknown : Kind::awaitingOwner);

    // The keyring opens; a while later someone signs in.
    credentials.setUnavailable(false);
    age(std::chrono::minutes(5));
    if (c.signsIn != SignsIn::nobody) {
      const char* email = c.signsIn == SignsIn::owner ? "ada@example.com" : "bob@example.com";
      runUntilComplete(AppRepository::backendClient().auth().signInWithPassword(email, testing::kPassword));
    }
    settle();

    EXPECT_EQ(graph.read(restoreNoticeProvider), c.notice);
    EXPECT_EQ(storedAppNames(), std::vector<std::string>{c.restored ? "Restored" : "Current"});
    EXPECT_EQ(std::filesystem::exists(pending), c.signsIn == SignsIn::nobody);
    if (c.restored) {
      EXPECT_EQ(graph.read(appRepositoryProvider).get(), AppRepository::sharedInstance().get());
      EXPECT_TRUE(std::filesystem::exists(supportDir() / std::string(kBeforeRestoreFileName)));
    }
    const std::optional<std::string> waiting = restoreWaitingNotice(c.notice);
    if (c.notice == Kind::ownerUnknown) {
      EXPECT_EQ(waiting, "A backup restore is waiting: Tovra could not read who is signed in (the keyring may be locked). "
                         "Sign in to the account that asked for it, and it is restored then.");
    } else if (c.notice == Kind::awaitingOwner) {
      EXPECT_EQ(waiting, "A backup restore is waiting: sign in to the account that asked for it, and it is restored then.");
    } else {
      EXPECT_FALSE(waiting);
    }

    quit();
  }
}

// A backup copies the records with the session that runs. Restored, that session must end where the
// backup was taken, not run on to now; one a backup of an older version holds running is closed by the
// sign-in's swap as a start closes it, before tracking goes on over the restored records.
TEST_F(AppStartupTest, ASessionRunningAtTheBackupEndsThereOnceRestoredAndNoneOfTheBackupsRunsOn) {
  using namespace std::chrono_literals;
  struct Case {
    const char* name;
    bool byThisVersion;  // taken through the backup service; else the file as an older version copied it
    std::int64_t seconds;  // the restored session's, up to its end
  };
  const Case cases[] = {
      {"a backup taken 90 s into the session", true, 90},
      {"a backup of an older version, the session still running in it", false, 0},
  };
  testing::FrontWindowRunner runner(messenger);
  Accounts accounts = lastRunsAccounts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ada's records, her session running, backed up 90 s after it began.
    const DateTime started = DateTime::now();
    testing::TempDir live;
    auto database = runUntilComplete(openRecordsDatabase(live.path()));
    runUntilComplete(migrateRecordsDatabase(database));
    RecordsDatabaseProvider records(database);
    runUntilComplete(records.upsert(models::AppSession{.id = "running", .userId = accounts.ada, .appName = "Restored", .startTime = started}));
    age(90s);
    if (c.byThisVersion) {
      auto destination = std::make_shared<testing::FakeBackupDestination>("icloud");
      BackupService backups(*preferences, [live = live.path()] { return live; }, [database] { return database; });
      runUntilComplete(backups.backupNow(destination));
      accounts.adasBackup = destination->files.front().second;
      EXPECT_FALSE(runUntilComplete(records.get<models::AppSession>()).front().endTime);  // in the copy only
      runUntilComplete(database->close());
    } else {
      runUntilComplete(database->close());
      accounts.adasBackup = testing::readFile(live / std::string(kRecordsDatabaseFileName));
    }
    lastRunStagedTheRestore(accounts);
    credentials.values().erase("backend_session");
    ProviderContainer& graph = start();

    // She signs in: the restore is swapped in, then tracking runs a minute over it.
    runUntilComplete(AppRepository::backendClient().auth().signInWithPassword("ada@example.com", testing::kPassword));
    settle();
    ASSERT_EQ(graph.read(restoreNoticeProvider), PendingRestoreOutcome::Kind::applied);
    runUntilComplete(graph.read(trackingStateProvider.notifier()).toggleTracking());
    for (int i = 0; i < 12; ++i) {
      clock.advance(5s);
      settle();
    }

    std::vector<std::string> running;
    for (const auto& session : runUntilComplete(AppRepository::instance().get<models::AppSession>(ReadPolicy::localOnly))) {
      if (!session.endTime) running.push_back(session.appName);
      if (session.id != "running") continue;
      EXPECT_EQ(session.endTime, started + std::chrono::seconds(c.seconds));
      EXPECT_EQ(session.durationSeconds, c.seconds);
    }
    EXPECT_EQ(running, std::vector<std::string>{"Code"});  // tracking's own, and nothing of the backup's

    runUntilComplete(graph.read(trackingStateProvider.notifier()).stopTracking());
    quit();
  }
}

// "Restore latest backup" tells the user to restart, and signing out and in is how many do: the sign-out
// discarded the staged restore with a log line only, the sign-in screen said nothing, and the same
// account's sign-in restored nothing.
TEST_F(AppStartupTest, ARestoreAskedForBeforeASignOutWaitsForItsAccountAndIsAppliedAtItsSignIn) {
  using Kind = PendingRestoreOutcome::Kind;
  const Accounts accounts = lastRunsAccounts();
  struct Case {
    const char* name;
    bool signsOut;
    bool quitsAndStarts;
    const char* thenSignsIn;  // none: nobody
    bool restored;
  };
  const Case cases[] = {
      {"sign-out, then the owner signs in", true, false, "ada@example.com", true},
      {"sign-out, then another account signs in", true, false, "bob@example.com", false},
      {"quit and start", false, true, nullptr, true},
      {"sign-out, quit and start, then the owner signs in", true, true, "ada@example.com", true},
  };
  const std::filesystem::path pending = supportDir() / std::string(kPendingRestoreFileName);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lastRunLeftAdasRecords(accounts);
    credentials.values()["backend_session"] = accounts.adaSession;
    ProviderContainer* graph = &start();
    adaRestoresHerBackup(accounts);
    if (c.signsOut) {
      signOut();
      // The sign-in screen says that it waits, and for whom.
      EXPECT_TRUE(restoreWaitingNotice(graph->read(restoreNoticeProvider)));
      EXPECT_TRUE(std::filesystem::exists(pending));
    }
    if (c.quitsAndStarts) {
      quit();
      graph = &start();
    }
    if (c.thenSignsIn) signIn(c.thenSignsIn);

    EXPECT_EQ(storedAppNames(), std::vector<std::string>{c.restored ? "Restored" : "Current"});
    EXPECT_EQ(graph->read(restoreNoticeProvider), c.restored ? Kind::applied : Kind::none);
    EXPECT_FALSE(std::filesystem::exists(pending));
    quit();
  }
}

// The dashboard of the run that applied a restore was the only one to tell it: a window closed 0.4 s after
// the sign-in that applied it left it untold for good, and one a cache clear swapped in was never told.
TEST_F(AppStartupTest, AnAppliedRestoreIsToldOnceAlsoWhenItsRunCouldNotTellIt) {
  const Accounts accounts = lastRunsAccounts();
  enum class Applied { atASignInThenTheWindowClosed, atASignInBeforeTheDashboard, byACacheClear };
  struct Case {
    const char* name;
    Applied applied;
    std::vector<int> told;  // in the run that applied it, and in the two starts after
  };
  const Case cases[] = {
      {"at a sign-in, the window closed before the dashboard showed", Applied::atASignInThenTheWindowClosed, {0, 1, 0}},
      {"at a sign-in, then the dashboard showed", Applied::atASignInBeforeTheDashboard, {1, 0, 0}},
      {"by a cache clear", Applied::byACacheClear, {1, 0, 0}},
  };
  const std::string appliedNotice = restoreAtStartNotice(PendingRestoreOutcome::Kind::applied)->message;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> told;
    auto toldSoFar = [&] {
      told.push_back(static_cast<int>(std::count(toasts.begin(), toasts.end(), appliedNotice)));
      toasts.clear();
    };
    if (c.applied == Applied::byACacheClear) {
      lastRunLeftAdasRecords(accounts);
      credentials.values()["backend_session"] = accounts.adaSession;
      ProviderContainer& graph = start();
      showTheDashboard();
      adaRestoresHerBackup(accounts);
      runUntilComplete(graph.read(localDataResetProvider)->clear());
      settle();
    } else {
      startWithAdasRestoreWaiting(accounts);
      signIn("ada@example.com");
      if (c.applied == Applied::atASignInBeforeTheDashboard) showTheDashboard();
    }
    const std::vector<std::string> names = storedAppNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Restored"), names.end());
    toldSoFar();
    quit();
    for (int later = 0; later < 2; ++later) {
      start();
      showTheDashboard();
      toldSoFar();
      quit();
    }

    EXPECT_EQ(told, c.told);
  }
}

// The graph let go of the sign-in's settling (as at a quit) while a second sign-in's settling waited for
// the first: the object was freed under the waiting coroutine.
TEST_F(AppStartupTest, ASecondSignInsSettlingOutlivesTheGraphLettingGoOfItWhileItWaits) {
  const Accounts accounts = lastRunsAccounts();
  ProviderContainer& graph = startWithAdasRestoreWaiting(accounts);
  Completer<void> held;
  holdTheNextSwap(held);
  spawn(graph.read(restoreOnSignInProvider)->settle(accounts.ada), "Test");
  settle();
  spawn(graph.read(restoreOnSignInProvider)->settle(accounts.bob), "Test");
  settle();

  graph.refresh(restoreOnSignInProvider);
  held.complete();
  settle();

  // Both ended without touching what they no longer belong to: the restore waits for the next start.
  EXPECT_TRUE(std::filesystem::exists(supportDir() / std::string(kPendingRestoreFileName)));
  EXPECT_EQ(appNamesIn(recordsFile()), std::vector<std::string>{"Current"});
}

// The sign-in's own work and the dashboard's first frame wait for the restore its account's sign-in
// applies: nothing tracks into, reads from or syncs over the records being replaced, and those are kept
// as they were before the restore.
TEST_F(AppStartupTest, WhatFollowsASignInWaitsForItsRestoreAndTheReplacedRecordsAreKeptAsTheyWere) {
  const Accounts accounts = lastRunsAccounts();
  ProviderContainer& graph = startWithAdasRestoreWaiting(accounts);
  Completer<void> held;
  holdTheNextSwap(held);
  backend.clearRequests();

  signIn("ada@example.com");
  showTheDashboard();
  trackFor(std::chrono::seconds(30));

  EXPECT_EQ(runner.samples, 0);
  EXPECT_FALSE(graph.read(trackingStateProvider));
  EXPECT_TRUE(backend.requestsTo("POST", "/rest/v1/user_preferences").empty());
  EXPECT_EQ(appNamesIn(recordsFile()), std::vector<std::string>{"Current"});

  held.complete();
  settle();
  trackFor(std::chrono::seconds(60));
  runUntilComplete(graph.read(trackingStateProvider.notifier()).toggleTracking());
  settle();

  EXPECT_GT(runner.samples, 0);
  EXPECT_FALSE(backend.requestsTo("POST", "/rest/v1/user_preferences").empty());
  std::vector<std::string> names = storedAppNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Code", "Restored"}));
  EXPECT_EQ(appNamesIn(keptFile(kBeforeRestoreFileName)), std::vector<std::string>{"Current"});
}

// A cache clear asked for while a sign-in's restore reopened the records closed the repository being
// replaced and renamed the file the new one had just opened: what was tracked after it went to the
// before-clear copy, and the next start began empty. The clear now waits for the swap, then clears.
TEST_F(AppStartupTest, ACacheClearAskedForDuringASignInsSwapRunsAfterItAndLosesNothingTrackedLater) {
  const Accounts accounts = lastRunsAccounts();
  enum class Asked { whileTheSwapWaitsOnTheRecords, onceTheSwapOpenedTheNewRecords };
  struct Case {
    const char* name;
    Asked asked;
  };
  const Case cases[] = {
      {"while the swap waits on the records", Asked::whileTheSwapWaitsOnTheRecords},
      {"once the swap has opened the new records", Asked::onceTheSwapOpenedTheNewRecords},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProviderContainer& graph = startWithAdasRestoreWaiting(accounts);
    std::optional<std::exception_ptr> cleared;
    auto askToClear = [&graph, &cleared] {
      auto clearing = [](std::shared_ptr<LocalDataReset> reset, std::optional<std::exception_ptr>* ended) -> Task<void> {
        *ended = co_await captureFailure(reset->clear());
      };
      spawn(clearing(graph.read(localDataResetProvider), &cleared), "Test");
    };
    Completer<void> held;
    if (c.asked == Asked::whileTheSwapWaitsOnTheRecords) {
      holdTheNextSwap(held);
      signIn("ada@example.com");
      showTheDashboard();  // at once, as the root view does: its first frame waits
      askToClear();
      settle();
      held.complete();
    } else {
      whenTheNextSwapHasOpenedTheRecords(askToClear);
      signIn("ada@example.com");
    }
    settle();
    ASSERT_TRUE(cleared);
    EXPECT_FALSE(*cleared);
    if (!shell) showTheDashboard();
    trackFor(std::chrono::seconds(60));
    runUntilComplete(graph.read(trackingStateProvider.notifier()).toggleTracking());
    quit();

    start();
    EXPECT_EQ(storedAppNames(), std::vector<std::string>{"Code"});
    EXPECT_EQ(appNamesIn(keptFile("tovra_repository.before-clear.sqlite")), std::vector<std::string>{"Restored"});
    EXPECT_EQ(appNamesIn(keptFile(kBeforeRestoreFileName)), std::vector<std::string>{"Current"});
    quit();
  }
}

TEST_F(AppStartupTest, AFailingStepEndsTheStartWithItsNameAndReasonLogged) {
  // The application-support directory cannot be made: a file is in the way.
  std::ofstream(dir / "blocked") << "x";
  testing::ScopedEnv dataHome("XDG_DATA_HOME", (dir / "blocked" / "data").string());
  AppStartup::Options o = options();
  o.preferencesFile.clear();
  startup = std::make_unique<AppStartup>(o);

  try {
    runUntilComplete(startup->run());
    FAIL() << "the start went through";
  } catch (const StartupError& e) {
    EXPECT_EQ(e.step(), "openPreferences");
    EXPECT_TRUE(logs.has(std::string("[Main] Start-up failed at openPreferences | ") + e.what())) << e.what();
  }
  EXPECT_EQ(steps.back(), "openPreferences");
  EXPECT_EQ(graphAtRun, nullptr);
}

// The last run left its session without an end: killed, the start closes it from the mark in the
// preferences (when the window was last seen) before tracking can start. Still ending (a start during its
// quit), it is storing that end itself: the start opens neither the preferences nor the records until it
// has ended, else it would close the session at the mark and the later of the two writes would win. A
// last run that does not end within a quit's limit is taken for one that will not store it.
TEST_F(AppStartupTest, ASessionTheLastRunLeftOpenIsClosedFromItsMarkUnlessThatRunIsStillStoringItsEnd) {
  enum class LastRun { killed, endingStoresItsEnd, endingBeyondTheLimit };
  struct Case {
    const char* name;
    LastRun lastRun;
    bool startClosesIt;
  };
  const Case cases[] = {
      {"killed", LastRun::killed, true},
      {"still ending, stores its end while the start waits", LastRun::endingStoresItsEnd, false},
      {"still ending past the limit", LastRun::endingBeyondTheLimit, true},
  };
  const DateTime started = DateTime::local(2026, 3, 5, 9, 0);
  const DateTime storedEnd = started + std::chrono::seconds(120);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startup.reset();
    runUntilComplete(AppRepository::resetForTesting());
    AppRepository::environment().preferences = nullptr;  // the last row's start's
    AppRepository::environment().applyPendingRestore = nullptr;
    std::filesystem::remove_all(supportDir());
    std::filesystem::remove(preferencesFile());
    logs.lines.clear();
    // A window in front when the last run ended or began to: its session has no end, and the mark in the
    // preferences says when the window was last seen.
    configure();
    models::AppSession running = runUntilComplete(repository().upsert(models::AppSession{
        .id = Uuid::v4(),
        .userId = "user-1",
        .appName = "Quillwright",
        .category = std::make_shared<const models::Category>(models::Category::builtInMiscellaneous()),
        .startTime = started}));
    runUntilComplete(AppRepository::resetForTesting());
    previousRun([&](PreferencesStore& p) {
      p.setBool(AppRepository::kQueueResetDoneKey, true);
      SessionHeartbeat mark(p);
      mark.started(*running.id, "user-1", started);
      mark.seen(started + std::chrono::seconds(90));
    });
    std::optional<ProgramLock> lastRunsLock;
    if (c.lastRun != LastRun::killed) lastRunsLock = ProgramLock::tryTake(supportDir());
    ASSERT_EQ(lastRunsLock.has_value(), c.lastRun != LastRun::killed);
    // The last run's own storing of the end, and its exit: a while after the start began to wait.
    auto storeTheEndAndExit = [&]() -> Task<void> {
      auto database = co_await openRecordsDatabase(supportDir());
      models::AppSession ended = running;
      ended.endTime = storedEnd;
      ended.durationSeconds = 120;
      RecordsDatabaseProvider records(database);
      co_await records.upsert(std::move(ended));
      co_await database->close();
      lastRunsLock.reset();
    };
    bool openedWhileTheLastRunHeldOn = false;
    bool toldWaiting = false;
    AppStartup::Options o = options();
    o.onWaiting = [&] { toldWaiting = true; };
    if (c.lastRun == LastRun::endingBeyondTheLimit) o.earlierProgramWait = std::chrono::milliseconds(300);
    o.onStep = [&, record = o.onStep](std::string_view step) {
      record(step);
      if (step == "openPreferences" && lastRunsLock && c.lastRun == LastRun::endingStoresItsEnd)
        openedWhileTheLastRunHeldOn = true;
      if (step == "waitForEarlierProgram" && c.lastRun == LastRun::endingStoresItsEnd)
        Scheduler::current().schedule(std::chrono::milliseconds(200), [&] { spawn(storeTheEndAndExit(), "LastRun"); });
    };
    startup = std::make_unique<AppStartup>(o);
    runUntilComplete(startup->run());
    settle();
    lastRunsLock.reset();

    EXPECT_FALSE(openedWhileTheLastRunHeldOn) << "the start opened the preferences while the last run still ran";
    EXPECT_EQ(toldWaiting, c.lastRun != LastRun::killed) << "whether the start told that it waits, for the screen";
    auto sessions = runUntilComplete(repository().get<models::AppSession>(ReadPolicy::localOnly));
    ASSERT_EQ(sessions.size(), 1u);
    std::int64_t blockSeconds = 0;
    for (const auto& row : runUntilComplete(repository().get<models::HourlyAppAggregate>(ReadPolicy::localOnly)))
      if (row.userId == "user-1") blockSeconds += row.durationSeconds;
    if (c.startClosesIt) {
      EXPECT_EQ(sessions[0].endTime, started + std::chrono::seconds(90));
      EXPECT_EQ(blockSeconds, 90);
    } else {
      EXPECT_EQ(sessions[0].endTime, storedEnd) << "the start moved the end the last run stored";
      EXPECT_EQ(blockSeconds, 0) << "the start counted a session its own run counts";
    }
    EXPECT_FALSE(SessionHeartbeat::read(startup->preferences()));
    if (c.lastRun == LastRun::endingStoresItsEnd) {
      EXPECT_TRUE(logs.has("for the earlier Tovra to end"));
    }
    if (c.lastRun == LastRun::endingBeyondTheLimit) {
      EXPECT_TRUE(logs.has("The earlier Tovra has not ended after 0.3 s; starting all the same"));
    }
  }
}

// A preferences file that cannot be read takes the storage choice with it. Falling back to cloud sync
// would upload an offline-only user's records: until the choice is known again, nothing goes up and the
// queue keeps what was written, over restarts too.
TEST_F(AppStartupTest, AStartOverAnUnreadablePreferencesFileUploadsNothingUntilTheStorageChoiceIsKnown) {
  struct Case {
    const char* name;
    std::optional<std::string> file;  // the preferences file the last run left; none: a new install
    bool uploaded;
    bool queued;  // the task's upload waits in the queue
  };
  const std::string lostBefore = std::string("{\"") + DataPreferences::kStoragePreferenceLostKey + "\":1}";
  const Case cases[] = {
      {"a new install", std::nullopt, true, false},
      {"a file choosing cloud sync", R"({"data_storage_preference":"cloud_sync"})", true, false},
      {"a file choosing offline only", R"({"data_storage_preference":"offline_only"})", false, false},
      {"an unreadable file", "{\"data_storage_preference\":\"offline_on", false, true},
      {"a restart after the choice was lost", lostBefore, false, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir / "support");
    std::filesystem::remove(preferencesFile());
    if (c.file) std::ofstream(preferencesFile()) << *c.file;
    startup = std::make_unique<AppStartup>(options());
    runUntilComplete(startup->run());
    const std::string user = signUp("user" + std::to_string(++n) + "@example.com");

    const models::Task task = runUntilComplete(repository().upsert(testing::sampleRecord<models::Task>(user)));
    age(std::chrono::seconds(10));
    runUntilComplete(repository().flushOfflineQueue());

    const auto rows = backend.tableRows("tasks");
    const bool uploaded = std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.value("id", "") == *task.id; });
    EXPECT_EQ(uploaded, c.uploaded);
    EXPECT_EQ(jobs().size(), c.queued ? 1u : 0u);
    // The mark is in the new file, for the starts to come.
    EXPECT_EQ(startup->preferences().containsKey(DataPreferences::kStoragePreferenceLostKey), c.queued);

    runUntilComplete(AppRepository::backendClient().auth().signOut());
    settle();
    startup.reset();
    runUntilComplete(AppRepository::resetForTesting());
    DataPreferences::setLostAt(std::nullopt);
  }
}

}  // namespace
}  // namespace tovra
