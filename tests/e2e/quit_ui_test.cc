// The real `tovra`, signed in against the development backend, tracks a window the test puts in front;
// then the program ends: its window closed through the window manager, SIGTERM, or SIGKILL and a new
// start. Every time the session that ran is stored with its end at (or, after SIGKILL, at most a minute
// before) the moment the program ended, and the 15-minute blocks count it. The test reads the records
// database itself, read-only.
//
// A start keeps what was tracked too: the seeded records survive a start without preferences over a
// database newer than the program, and over a staged restore the program must refuse.
//
// The program is built to reach the backend at a fixed address, so the backend listens there.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <glib.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/config/app_config.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/http/http_client.h"
#include "app/core/ids/uuid.h"
#include "app/core/sqlite/sqlite.h"
#include "app/core/time/date_time.h"
#include "app/platform/backend/backend_client.h"
#include "app/platform/backend/http_sender.h"
#include "app/platform/credentials/credential_store.h"
#include "app/services/backup/pending_restore.h"
#include "app/store/records_database.h"
#include "tests/support/desktop_windows.h"
#include "tests/support/dev_backend_fixture.h"
#include "tests/support/file_contents.h"
#include "tests/support/program_run.h"
#include "tests/support/status_notifier_watcher.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using testing::DesktopWindows;
using testing::ProgramRun;
using testing::pumpUntil;

constexpr const char* kEditor = "Quillwright";

struct StoredSession {
  std::string id;
  std::string appName;
  DateTime start;
  std::optional<DateTime> end;
  std::int64_t durationSeconds = 0;
};

// The records database as the program left it, opened read-only for each look.
class RecordsFile {
 public:
  explicit RecordsFile(std::filesystem::path file) : _file(std::move(file)) {}

  std::vector<StoredSession> sessions(const std::string& userId) const {
    std::vector<StoredSession> out;
    if (!std::filesystem::exists(_file)) return out;
    try {
      auto db = sqlite::Connection::open(_file, sqlite::OpenMode::readOnly);
      for (const auto& row : db.query("SELECT id, app_name, start_time, end_time, duration_seconds FROM AppSession "
                                      "WHERE user_id = ? ORDER BY start_time",
                                      {userId})) {
        StoredSession s;
        s.id = row.getText("id").value_or("");
        s.appName = row.getText("app_name").value_or("");
        s.start = DateTime::tryParse(row.getText("start_time").value_or("")).value_or(DateTime());
        if (auto end = row.getText("end_time")) s.end = DateTime::tryParse(*end);
        s.durationSeconds = row.getInt("duration_seconds").value_or(0);
        out.push_back(s);
      }
    } catch (const sqlite::Error&) {
      // Not made yet, or its schema not yet there.
    }
    return out;
  }

  // Seconds in the user's blocks: of one application, or of every category when `appName` is empty.
  std::int64_t blockSeconds(const std::string& userId, const std::string& appName = "") const {
    auto db = sqlite::Connection::open(_file, sqlite::OpenMode::readOnly);
    auto row = appName.empty()
                   ? db.queryOne("SELECT TOTAL(duration_seconds) AS s FROM HourlyCategoryAggregate WHERE user_id = ?",
                                 {userId})
                   : db.queryOne("SELECT TOTAL(duration_seconds) AS s FROM HourlyAppAggregate WHERE user_id = ? "
                                 "AND app_name = ?",
                                 {userId, appName});
    return row ? std::int64_t(row->getDouble("s").value_or(0)) : 0;
  }

 private:
  std::filesystem::path _file;
};

std::int64_t secondsBetween(DateTime from, DateTime to) {
  return (to.microsecondsSinceEpoch() - from.microsecondsSinceEpoch()) / 1'000'000;
}

class QuitKeepsTheSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string url = AppConfig::builtIn().supabaseUrl;
    const std::string local = "http://127.0.0.1:";
    if (url.rfind(local, 0) != 0) return;
    auto options = testing::testBackendOptions(AppConfig::builtIn().supabaseAnonKey);
    options.port = std::stoi(url.substr(local.size()));
    // A backend left by an earlier run (or scripts/run.sh) may still hold the address for a moment.
    pumpUntil(
        [&] {
          try {
            backend = std::make_unique<devbackend::DevBackend>(options);
          } catch (const std::runtime_error&) {
          }
          return backend != nullptr;
        },
        15);
  }
  static void TearDownTestSuite() { backend.reset(); }

  void SetUp() override {
    if (AppConfig::builtIn().supabaseUrl.rfind("http://127.0.0.1:", 0) != 0)
      GTEST_SKIP() << "this build talks to a hosted backend";
    ASSERT_TRUE(backend) << "could not listen on " << AppConfig::builtIn().supabaseUrl << " (is another backend running?)";
    ASSERT_TRUE(desktop.ok()) << "no display";
    signIn();
    writePreferences();
  }

  void TearDown() override {
    if (!userId.empty()) runUntilComplete(keyring.remove("backend_session"));
  }

  // Signs a new account up and leaves its session where the program finds it at start.
  void signIn() {
    HttpClient http;
    HttpClientSender sender(http);
    BackendClient::Options options;
    options.url = AppConfig::builtIn().supabaseUrl;
    options.anonKey = AppConfig::builtIn().supabaseAnonKey;
    BackendClient client(options, sender, keyring);
    userId = testing::signUpAccount(client.auth(), "quit-" + Uuid::v4().substr(0, 8) + "@example.com").user.id;
  }

  // A user past the onboarding and the tours, so the dashboard (and with it tracking) comes up.
  void writePreferences() {
    std::filesystem::create_directories(supportDir());
    std::filesystem::permissions(supportDir(), std::filesystem::perms::owner_all);
    std::ofstream(supportDir() / "preferences.json")
        << R"({"has_completed_onboarding":true,"has_completed_tour":true,"has_completed_tour_preferences":true,)"
           R"("has_completed_tour_integrations":true,"has_completed_tour_calendar":true,)"
           R"("has_completed_tour_categories":true,"has_completed_tour_reports":true,"selected_language":"en"})";
  }

  std::filesystem::path dataHome() const { return dir / "data"; }
  std::filesystem::path supportDir() const { return dataHome() / "io.tovra"; }
  RecordsFile records() const { return RecordsFile(supportDir() / std::string(kRecordsDatabaseFileName)); }

  // Starts the program. `withTray`: outside the tests' mode, so that it shows its tray icon.
  std::unique_ptr<ProgramRun> start(bool withTray = false) {
    std::map<std::string, std::string> environment{{"XDG_DATA_HOME", dataHome()}, {"TOVRA_LOG", "1"}};
    if (withTray) environment["TOVRA_TEST_MODE"] = "";
    return std::make_unique<ProgramRun>(std::vector<std::string>{TOVRA_BINARY_DIR "/tovra"}, environment,
                                        dir / ("run" + std::to_string(++runs)));
  }

  // Starts the program and waits until it tracks the editor window.
  std::unique_ptr<ProgramRun> startTracking(bool withTray = false) {
    auto run = start(withTray);
    if (!run->started()) {
      ADD_FAILURE() << "tovra did not start";
      return run;
    }
    tovraWindow = desktop.waitForWindowOf(run->pid());
    if (!tovraWindow) {
      ADD_FAILURE() << "the window never appeared\n" << run->errors();
      return run;
    }
    if (!editor) editor = desktop.open(kEditor, "notes.md");
    if (!desktop.focus(*editor)) ADD_FAILURE() << "the editor window did not take the focus";
    // Tracked for a few samples, so the session has a length of its own.
    const bool tracked = pumpUntil(
        [&] {
          auto running = runningEditorSession();
          return running && secondsBetween(running->start, DateTime::now()) >= 6;
        },
        60);
    if (!tracked) ADD_FAILURE() << "the editor window was never tracked\n" << run->errors();
    return run;
  }

  // The program tracking the editor with its icon on `panel`, and where its Quit is; none (the failure
  // reported) when a step did not happen.
  struct TrayProgram {
    std::unique_ptr<ProgramRun> run;
    StoredSession running;
    testing::StatusNotifierWatcher::Item item;
    int quit = 0;
  };
  std::optional<TrayProgram> trackWithTray(testing::StatusNotifierWatcher& panel) {
    if (!panel.ready()) {
      ADD_FAILURE() << "could not own org.kde.StatusNotifierWatcher";
      return std::nullopt;
    }
    auto run = startTracking(/*withTray=*/true);
    auto running = runningEditorSession();
    if (!running) return std::nullopt;
    auto item = panel.waitForItem(30);
    if (!item) {
      ADD_FAILURE() << "the tray icon never registered\n" << run->errors();
      return std::nullopt;
    }
    std::optional<int> quit;
    pumpUntil(
        [&] {
          for (const auto& entry : panel.menu(*item))
            if (entry.label == "Quit Tovra") quit = entry.id;
          return quit.has_value();
        },
        30);
    if (!quit) {
      ADD_FAILURE() << "no quit item in the tray menu";
      return std::nullopt;
    }
    return TrayProgram{std::move(run), *running, *item, *quit};
  }

  std::optional<StoredSession> runningEditorSession() const {
    for (const auto& s : records().sessions(userId))
      if (s.appName == kEditor && !s.end) return s;
    return std::nullopt;
  }

  std::optional<StoredSession> session(const std::string& id) const {
    for (const auto& s : records().sessions(userId))
      if (s.id == id) return s;
    return std::nullopt;
  }

  // Every ended session is counted in the blocks: by application, and over the categories.
  void expectBlocksCountEverySession() const {
    std::map<std::string, std::int64_t> byApp;
    std::int64_t total = 0;
    for (const auto& s : records().sessions(userId)) {
      if (!s.end) continue;
      byApp[s.appName] += s.durationSeconds;
      total += s.durationSeconds;
    }
    for (const auto& [app, seconds] : byApp) {
      EXPECT_NEAR(records().blockSeconds(userId, app), seconds, 2) << app;
    }
    EXPECT_NEAR(records().blockSeconds(userId), total, 2);
  }

  // The ended session: its end, and its length from start to end (at least `minimumSeconds`).
  void expectEndedBetween(const StoredSession& s, DateTime earliest, DateTime latest, std::int64_t minimumSeconds) const {
    ASSERT_TRUE(s.end) << "the session was left without an end";
    EXPECT_GE(s.end->microsecondsSinceEpoch(), earliest.microsecondsSinceEpoch())
        << s.end->toIso8601String() << " before " << earliest.toIso8601String();
    EXPECT_LE(s.end->microsecondsSinceEpoch(), latest.microsecondsSinceEpoch())
        << s.end->toIso8601String() << " after " << latest.toIso8601String();
    EXPECT_NEAR(s.durationSeconds, secondsBetween(s.start, *s.end), 1);
    EXPECT_GE(s.durationSeconds, minimumSeconds);
  }

  static DateTime at(gint64 realMicros) { return DateTime::fromMicrosecondsSinceEpoch(realMicros); }

  static inline std::unique_ptr<devbackend::DevBackend> backend;
  testing::TempDir dir;
  SecretServiceCredentialStore keyring{"io.tovra"};
  DesktopWindows desktop;
  std::optional<DesktopWindows::WindowId> tovraWindow;
  std::optional<DesktopWindows::WindowId> editor;
  std::string userId;
  int runs = 0;
};

// (a) and (b): the orderly ways out store the session at the moment the program was asked to quit.
TEST_F(QuitKeepsTheSession, ClosingTheWindowOrSigtermStoresTheRunningSessionWithItsEnd) {
  struct Case {
    const char* how;
  };
  for (const Case c : {Case{"window closed"}, Case{"SIGTERM"}}) {
    SCOPED_TRACE(c.how);
    auto tovra = startTracking();
    auto running = runningEditorSession();
    ASSERT_TRUE(running);

    const DateTime asked = DateTime::now();
    if (std::string(c.how) == "SIGTERM")
      tovra->sendSignal(SIGTERM);
    else
      desktop.close(*tovraWindow);
    ASSERT_TRUE(tovra->waitForExit(30)) << tovra->errors();
    EXPECT_EQ(tovra->exitStatus(), 0) << tovra->errors();

    auto stored = session(running->id);
    ASSERT_TRUE(stored);
    // Ended when asked: no later than the program's end, and not before the request (the last sample was
    // seconds earlier; a clock tick of slack).
    expectEndedBetween(*stored, asked + std::chrono::seconds(-1), at(tovra->endedAtMicros()), 5);
    expectBlocksCountEverySession();
  }
}

// Quitting from the tray's menu, as a panel sends the click: the same orderly way out.
TEST_F(QuitKeepsTheSession, QuitFromTheTrayStoresTheRunningSessionWithItsEndAndExitsZero) {
  testing::StatusNotifierWatcher panel;
  auto tray = trackWithTray(panel);
  ASSERT_TRUE(tray);
  ProgramRun* tovra = tray->run.get();

  const DateTime asked = DateTime::now();
  panel.click(tray->item, tray->quit);
  ASSERT_TRUE(tovra->waitForExit(30)) << tovra->errors();
  EXPECT_EQ(tovra->exitStatus(), 0) << tovra->errors();
  auto stored = session(tray->running.id);
  ASSERT_TRUE(stored);
  expectEndedBetween(*stored, asked + std::chrono::seconds(-1), at(tovra->endedAtMicros()), 5);
  expectBlocksCountEverySession();
}

// The bus name of the program holding the application's name, "" when none does.
std::string applicationNameOwner() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return "";
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                "GetNameOwner", g_variant_new("(s)", "io.tovra"), G_VARIANT_TYPE("(s)"),
                                                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  g_object_unref(bus);
  if (!reply) return "";
  const gchar* owner = nullptr;
  g_variant_get(reply, "(&s)", &owner);
  std::string out = owner;
  g_variant_unref(reply);
  return out;
}

// The test desktop has neither a StatusNotifier host nor an X11 system tray, as a stock desktop may not:
// the tray icon has nowhere to show, and the program runs on without it and ends in order. Signed out: a
// start that does little else leaves the tray library's out-of-range read nothing to land on but a crash.
TEST_F(QuitKeepsTheSession, WithNeitherATrayHostNorASystemTrayTheProgramRunsOnWithItsWindow) {
  runUntilComplete(keyring.remove("backend_session"));
  auto tovra = start(/*withTray=*/true);
  ASSERT_TRUE(tovra->started());
  tovraWindow = desktop.waitForWindowOf(tovra->pid());
  ASSERT_TRUE(tovraWindow) << "the window never appeared\n" << tovra->errors();
  // Long past the moment the tray library gives up on a host and falls back to an X11 tray.
  const DateTime shown = DateTime::now();
  pumpUntil([&] { return tovra->ended() || secondsBetween(shown, DateTime::now()) >= 3; }, 10);
  ASSERT_FALSE(tovra->ended()) << tovra->errors();

  desktop.close(*tovraWindow);
  ASSERT_TRUE(tovra->waitForExit(30)) << tovra->errors();
  EXPECT_EQ(tovra->exitStatus(), 0) << tovra->errors();
}

// The tray's Quit while storing the running session is held up (another writer holds the records
// database, then the program stalls as on a slow disk): a start meanwhile runs a program of its own,
// which waits for the quitting one before it opens the records, its window up meanwhile so that the wait
// is not a blank start of up to a quit's length. Handed over to the quitting program, it
// would leave no window and nothing tracking; opening the records at once, its start would close the
// session the quitting program is still storing at its last heartbeat, and whichever write landed last
// would win.
TEST_F(QuitKeepsTheSession, AStartWhileTheTraysQuitStoresTheSessionWaitsForItAndLeavesOneProgramWithItsWindow) {
  testing::StatusNotifierWatcher panel;
  auto tray = trackWithTray(panel);
  ASSERT_TRUE(tray);
  ProgramRun* quitting = tray->run.get();
  const auto quittingWindow = tovraWindow;
  const std::string quittingOwner = applicationNameOwner();
  ASSERT_FALSE(quittingOwner.empty());

  auto writer = sqlite::Connection::open(supportDir() / std::string(kRecordsDatabaseFileName));
  writer.exec("BEGIN IMMEDIATE");  // within the program's wait for a busy database
  const DateTime asked = DateTime::now();
  panel.click(tray->item, tray->quit);
  // Given up at once, or (a quit that waits first) still held a while later.
  pumpUntil([&] { return applicationNameOwner() != quittingOwner; }, 2);
  // The session's end is taken as the shutdown begins; its storing waits on the writer until the program
  // stalls, and goes on when it resumes.
  ASSERT_TRUE(pumpUntil([&] { return quitting->errors().find("[Shutdown] Shutting down") != std::string::npos; }, 30))
      << quitting->errors();
  ASSERT_TRUE(quitting->stop()) << quitting->errors();
  writer.exec("COMMIT");

  auto started = start();
  auto ended = [&] {
    auto s = session(tray->running.id);
    return s && s->end;
  };
  // The start has chosen: it waits for the quitting program, ended the session itself, or handed over.
  pumpUntil(
      [&] {
        return started->errors().find("An earlier Tovra is still ending") != std::string::npos || ended() ||
               started->ended();
      },
      60);
  EXPECT_FALSE(ended()) << "the start ended the session the quitting program is storing\n" << started->errors();
  // Its window is up while it waits, with the waiting view (told apart from the first screen in-process).
  auto waitingWindow = desktop.waitForWindowOf(started->pid(), 30);
  EXPECT_TRUE(waitingWindow && desktop.isShown(*waitingWindow)) << started->errors();
  EXPECT_EQ(started->errors().find("has not ended after"), std::string::npos)
      << "the window came only once the start gave up waiting\n" << started->errors();
  quitting->sendSignal(SIGCONT);

  ASSERT_TRUE(quitting->waitForExit(30)) << quitting->errors();
  EXPECT_EQ(quitting->exitStatus(), 0) << quitting->errors();
  ASSERT_FALSE(started->ended()) << "the start handed over to the quitting program\n" << started->errors();
  auto window = desktop.waitForWindowOf(started->pid());
  ASSERT_TRUE(window && window != quittingWindow) << started->errors();
  EXPECT_EQ(window, waitingWindow) << "the first screen came in a window of its own";
  EXPECT_TRUE(desktop.isShown(*window));
  // Its window is up already: the end of the wait comes by the log.
  EXPECT_TRUE(pumpUntil([&] { return started->errors().find("for the earlier Tovra to end") != std::string::npos; }, 30))
      << started->errors();
  auto stored = session(tray->running.id);
  ASSERT_TRUE(stored);
  expectEndedBetween(*stored, asked + std::chrono::seconds(-1), at(quitting->endedAtMicros()), 5);

  started->sendSignal(SIGTERM);
  ASSERT_TRUE(started->waitForExit(30)) << started->errors();
  expectBlocksCountEverySession();
}

// (c): a killed program leaves its session open; the next start closes it at its last sign of life
// (written at least once a minute) and counts it in its day's blocks.
TEST_F(QuitKeepsTheSession, AfterSigkillTheNextStartClosesTheSessionWithinAMinuteOfTheKill) {
  auto tovra = startTracking();
  auto running = runningEditorSession();
  ASSERT_TRUE(running);
  tovra->sendSignal(SIGKILL);
  ASSERT_TRUE(tovra->waitForExit(30));
  ASSERT_TRUE(tovra->killedBy(SIGKILL));
  const DateTime killed = at(tovra->endedAtMicros());
  EXPECT_FALSE(session(running->id)->end) << "nothing could have ended it";

  auto again = startTracking();
  const bool repaired = pumpUntil(
      [&] {
        auto s = session(running->id);
        return s && s->end && records().blockSeconds(userId, kEditor) >= s->durationSeconds;
      },
      30);
  EXPECT_TRUE(repaired) << "the next start did not close the session and count it\n" << again->errors();
  again->sendSignal(SIGTERM);
  ASSERT_TRUE(again->waitForExit(30)) << again->errors();

  auto stored = session(running->id);
  ASSERT_TRUE(stored);
  // A session killed before its first heartbeat may end at its start.
  expectEndedBetween(*stored, killed + std::chrono::seconds(-60), killed, 0);
  expectBlocksCountEverySession();
}

std::int64_t sessionCount(const std::filesystem::path& file) { return testing::countRows(file, "AppSession"); }

// The demo history in a new install, then one of the ways a start could lose it. The program starts
// without preferences (the one-time reset is due), shows its window and is ended by SIGTERM: every
// seeded session is still in the records database, and the start did not fail.
TEST(StartKeepsTheRecords, NoStartWithoutPreferencesLosesTheSeededSessions) {
  enum class Damage { newerDatabase, restoreLackingAColumn, restoreFailingToMigrate };
  struct Case {
    const char* what;
    Damage damage;
  };
  const Case cases[] = {
      {"a database newer than the program", Damage::newerDatabase},
      {"a staged restore whose table lacks a column", Damage::restoreLackingAColumn},
      {"a staged restore that fails to migrate", Damage::restoreFailingToMigrate},
  };
  DesktopWindows desktop;
  ASSERT_TRUE(desktop.ok()) << "no display";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::filesystem::path support = dir / "data" / "io.tovra";
    const std::filesystem::path records = support / std::string(kRecordsDatabaseFileName);
    ProgramRun seeder({TOVRA_BINARY_DIR "/tovra-demo-seeder", "--dir", support.string()}, {}, dir / "seed");
    ASSERT_TRUE(seeder.waitForExit(120)) << seeder.errors();
    ASSERT_EQ(seeder.exitStatus(), 0) << seeder.errors();
    const std::int64_t seeded = sessionCount(records);
    ASSERT_GT(seeded, 100);

    const std::filesystem::path pending = support / std::string(kPendingRestoreFileName);
    switch (c.damage) {
      case Damage::newerDatabase: {
        auto db = sqlite::Connection::open(records);
        db.execute("INSERT INTO MigrationVersions (version) VALUES (29991231000000)");
        break;
      }
      case Damage::restoreLackingAColumn:
      case Damage::restoreFailingToMigrate: {
        {
          auto db = sqlite::Connection::open(records);
          db.exec("PRAGMA journal_mode=DELETE");
        }
        std::filesystem::copy_file(records, pending);
        auto staged = sqlite::Connection::open(pending);
        if (c.damage == Damage::restoreLackingAColumn)
          staged.exec("ALTER TABLE AppSession DROP COLUMN window_title");
        else  // an older version whose next migration adds a column the file already has
          staged.execute("DELETE FROM MigrationVersions WHERE version > 20260916125253");
        staged.exec("PRAGMA journal_mode=DELETE");
        break;
      }
    }
    ASSERT_FALSE(std::filesystem::exists(support / "preferences.json"));

    ProgramRun tovra({TOVRA_BINARY_DIR "/tovra"}, {{"XDG_DATA_HOME", (dir / "data").string()}, {"TOVRA_LOG", "1"}},
                     dir / "run");
    ASSERT_TRUE(tovra.started());
    EXPECT_TRUE(desktop.waitForWindowOf(tovra.pid())) << tovra.errors();
    tovra.sendSignal(SIGTERM);
    ASSERT_TRUE(tovra.waitForExit(30)) << tovra.errors();

    const std::string log = tovra.output() + tovra.errors();
    EXPECT_EQ(log.find("Start-up failed"), std::string::npos) << log;
    EXPECT_EQ(sessionCount(records), seeded);
    EXPECT_FALSE(std::filesystem::exists(pending));
    if (c.damage != Damage::newerDatabase) {
      // Refused and kept; the database in use is still the seeded one, whole.
      bool rejectedKept = false;
      for (const auto& item : std::filesystem::directory_iterator(support))
        rejectedKept |= item.path().filename().string().rfind("tovra_restore_rejected-", 0) == 0;
      EXPECT_TRUE(rejectedKept);
      auto db = sqlite::Connection::open(records, sqlite::OpenMode::readOnly);
      EXPECT_TRUE(db.queryOne("SELECT 1 AS found FROM pragma_table_info('AppSession') WHERE name = 'window_title'"));
    }
  }
}

}  // namespace
}  // namespace tovra
