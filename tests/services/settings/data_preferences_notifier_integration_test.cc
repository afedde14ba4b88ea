// A storage choice lost with an unreadable preferences file, against the development backend: nothing
// goes up while it is unknown (the queue keeps every job); the user's write of it still queued, else the
// backend's row, or the user's next choice tells it again. An offline choice then drops from the queue
// the uploads of the records it keeps on this device (the records stay); a cloud choice sends them.
// Meanwhile the choice's default, cloud sync, is taken for nobody's: not by the AI switch, not by a
// recovery for a user who is no longer signed in.
#include "app/services/settings/data_preferences_notifier.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/completer.h"
#include "app/core/async/main_loop.h"
#include "app/core/http/http_client.h"
#include "app/core/http/loopback_server.h"
#include "app/models/task.h"
#include "app/models/feedback_entry.h"
#include "app/providers/auth_listener.h"
#include "app/providers/core_providers.h"
#include "app/providers/service_providers.h"
#include "app/providers/settings_operations.h"
#include "app/services/settings/user_preferences_service.h"
#include "tests/providers/provider_graph_fixture.h"

namespace tovra {
namespace {

using std::chrono::seconds;
using testing::sampleRecord;
using testing::settle;
using Mode = DataStoragePreference;

class LostStorageChoiceTest : public testing::ProviderGraphTest {
 protected:
  void SetUp() override { configure(backendUrl()); }
  // Where the app reaches the backend.
  virtual std::string backendUrl() { return backend.baseUrl(); }

  // The choice gone with the preferences file, as the start marks it.
  void loseTheChoice() {
    preferences->remove(DataPreferences::kStoragePreferenceKey);
    DataPreferences::setCurrent(Mode::cloudSync);
    const std::int64_t lostAt = clock.nowMicros() / 1000;
    preferences->setInt(DataPreferences::kStoragePreferenceLostKey, lostAt);
    DataPreferences::setLostAt(lostAt);
  }

  // The user's backend row as onboarding left it, written past this app's queue.
  void storeBackendChoice(const std::string& email, const std::string& choice) {
    testing::FakeCredentialStore otherStore;
    BackendClient other(testing::testClientOptions(backend), sender, otherStore);
    AuthResponse signedIn = runUntilComplete(other.auth().signInWithPassword(email, testing::kPassword));
    TableQuery::UpsertOptions options;
    options.onConflict = "user_id";
    runUntilComplete(other.from("user_preferences")
                         .upsert({{"user_id", signedIn.user->id}, {"data_storage_preference", choice}}, options));
  }

  // The user's choice made while the backend could not be reached, as the queue keeps it; then a write
  // of other columns of the row, queued behind it.
  void queueChoiceWhileOffline(Mode mode) {
    backend.script({.method = "POST", .pathPrefix = "/rest/v1/user_preferences"});
    runUntilComplete(notifier().setStoragePreference(mode));
    runUntilComplete(UserPreferencesService::syncPreferences(
        *graph().read(supabaseServiceProvider),
        {[] { return std::string("Europe/Berlin"); }, [] { return std::string("en"); }}));
    backend.clearScripts();
  }

  std::optional<std::string> backendChoiceOf(const std::string& userId) {
    for (const auto& row : backend.tableRows("user_preferences"))
      if (row.value("user_id", "") == userId && row.contains("data_storage_preference") &&
          row["data_storage_preference"].is_string())
        return row["data_storage_preference"].get<std::string>();
    return std::nullopt;
  }

  bool onBackend(const std::string& table, const std::string& id) {
    const auto rows = backend.tableRows(table);
    return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.value("id", "") == id; });
  }

  int jobsOf(const std::string& userId) {
    const auto all = jobs();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const HttpJob& job) { return job.owner == userId; }));
  }

  void sendWhatMayGo() {
    age(seconds(10));
    runUntilComplete(repository().flushOfflineQueue());
    settle();
  }

  DataPreferencesNotifier& notifier() { return graph().read(dataPreferencesProvider.notifier()); }

  // The app quits; the next start reads the preferences file anew.
  void restart() {
    container.reset();
    settle();
    DataPreferences::initializeFromPrefs(*preferences);
    graph();
  }

  // What the user's row on the backend holds in `column`; none without one.
  std::optional<nlohmann::json> backendColumnOf(const std::string& userId, const std::string& column) {
    for (const auto& row : backend.tableRows("user_preferences"))
      if (row.value("user_id", "") == userId && row.contains(column) && !row[column].is_null()) return row[column];
    return std::nullopt;
  }

  HttpClient http;
  HttpClientSender sender{http};
};

// Headers of one connection, which the client sets itself.
bool ofTheHop(const std::string& name) {
  for (const char* hop : {"Host", "Content-Length", "Connection"})
    if (g_ascii_strcasecmp(name.c_str(), hop) == 0) return true;
  return false;
}

// The development backend behind a door that answers the next read of a user_preferences row late, when
// told: a slow backend, as a recovery meets it. The read itself reaches the backend at once.
class SlowPreferenceRead {
 public:
  explicit SlowPreferenceRead(std::string backendUrl) : _backendUrl(std::move(backendUrl)) {
    _server.handleAsync("/", [this](LoopbackRequest request) { return _pass(std::move(request)); });
  }

  std::string baseUrl() const { return _server.baseUrl(); }
  // The next read of the row is answered only at release().
  void holdNextRead() {
    release();
    _held = Completer<>();
    _holdNext = true;
  }
  void release() {
    _holdNext = false;
    if (!_held.isCompleted()) _held.complete();
  }
  bool holding() const { return _holding; }
  int reads() const { return _reads; }

 private:
  Task<LoopbackResponse> _pass(LoopbackRequest request) {
    const bool read = request.method == "GET" && request.path == "/rest/v1/user_preferences";
    const bool hold = read && _holdNext;
    if (read) ++_reads;
    if (hold) _holdNext = false;
    HttpRequest forwarded;
    forwarded.method = request.method;
    forwarded.url = _backendUrl + request.rawPath + (request.rawQuery.empty() ? "" : "?" + request.rawQuery);
    for (const auto& [name, value] : request.headers)
      if (!ofTheHop(name)) forwarded.headers.emplace_back(name, value);
    forwarded.body = std::move(request.body);
    HttpResponse answer = co_await _http.send(std::move(forwarded));
    if (hold) {
      _holding = true;
      Completer<> held = _held;
      co_await held.future();
      _holding = false;
    }
    LoopbackResponse response{answer.status, {}, std::move(answer.body)};
    if (auto type = answer.header("Content-Type")) response.headers.emplace_back("Content-Type", *type);
    co_return response;
  }

  std::string _backendUrl;
  HttpClient _http;
  LoopbackServer _server;
  Completer<> _held;
  bool _holdNext = false;
  bool _holding = false;
  int _reads = 0;
};

// Two users sign in one after the other while the recovery for the first waits on the backend.
class LostChoiceSlowBackendTest : public LostStorageChoiceTest {
 protected:
  std::string backendUrl() override { return door.baseUrl(); }

  // settle(), but for the one read the door holds, which stays in flight.
  void settleAroundTheHeldRead() {
    while (true) {
      if (drainMainContext()) continue;
      if (PendingWork::inFlight() <= (door.holding() ? 1 : 0)) return;
      g_main_context_iteration(g_main_context_default(), TRUE);
    }
  }

  SlowPreferenceRead door{backend.baseUrl()};
};

TEST_F(LostStorageChoiceTest, UploadsWaitUntilTheBackendRowOrTheUserTellsTheChoiceAgain) {
  enum class From { backendRow, userChoice };
  struct Case {
    const char* name;
    From from;
    std::optional<std::string> choice;
    bool known;
    bool tasksGoUp;
  };
  const Case cases[] = {
      {"the backend row says offline only", From::backendRow, "offline_only", true, false},
      {"the backend row says cloud sync", From::backendRow, "cloud_sync", true, true},
      {"the backend row holds no choice", From::backendRow, std::nullopt, false, false},
      {"the backend row names no mode", From::backendRow, "offline", false, false},
      {"the user chooses offline with backup", From::userChoice, "offline_backup", true, false},
      {"the user chooses cloud sync", From::userChoice, "cloud_sync", true, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string email = "user" + std::to_string(++n) + "@example.com";
    const std::string user = signUp(email);
    notifier();  // made before the loss, as at a start
    loseTheChoice();
    const models::Task task = runUntilComplete(repository().upsert(sampleRecord<models::Task>(user)));
    const models::FeedbackEntry feedback = runUntilComplete(repository().upsert(sampleRecord<models::FeedbackEntry>(user)));

    sendWhatMayGo();
    EXPECT_FALSE(onBackend("tasks", *task.id));
    EXPECT_FALSE(onBackend("feedback_entries", *feedback.id));
    EXPECT_EQ(jobsOf(user), 2);  // held, not lost

    if (c.from == From::backendRow) {
      if (c.choice) storeBackendChoice(email, *c.choice);
      runUntilComplete(notifier().recoverFromBackend());
    } else {
      runUntilComplete(notifier().setStoragePreference(dataStoragePreferenceFromStorageKey(c.choice)));
    }
    sendWhatMayGo();

    EXPECT_EQ(DataPreferences::isKnown(), c.known);
    EXPECT_EQ(preferences->containsKey(DataPreferences::kStoragePreferenceLostKey), !c.known);
    if (c.known) EXPECT_EQ(preferences->getString(DataPreferences::kStoragePreferenceKey), c.choice);
    EXPECT_EQ(onBackend("tasks", *task.id), c.tasksGoUp);
    EXPECT_EQ(onBackend("feedback_entries", *feedback.id), c.known);
    EXPECT_EQ(jobsOf(user), c.known ? 0 : 2);
    // Whatever the choice, the task is still on this device.
    const auto local = runUntilComplete(repository().get<models::Task>(ReadPolicy::localOnly));
    EXPECT_TRUE(std::any_of(local.begin(), local.end(), [&](const auto& t) { return t.id == task.id; }));
  }
}

// A choice the user made offline waits in the queue, newer than the backend's row: it is the one taken.
TEST_F(LostStorageChoiceTest, TheUsersQueuedChoiceWinsOverTheBackendRow) {
  struct Case {
    std::optional<Mode> queued;            // chosen while the backend was out of reach, before the loss
    std::optional<std::string> backendRow;  // what the backend's row holds
    std::optional<Mode> taken;              // none: still unknown, uploads wait
  };
  const std::optional<Mode> none;
  const std::optional<std::string> noRow;
  const Case cases[] = {
      {none, noRow, none},
      {none, "offline_only", Mode::offlineOnly},
      {none, "cloud_sync", Mode::cloudSync},
      {Mode::offlineOnly, noRow, Mode::offlineOnly},
      {Mode::offlineOnly, "offline_only", Mode::offlineOnly},
      {Mode::offlineOnly, "cloud_sync", Mode::offlineOnly},
      {Mode::offlineWithBackup, noRow, Mode::offlineWithBackup},
      {Mode::offlineWithBackup, "offline_only", Mode::offlineWithBackup},
      {Mode::offlineWithBackup, "cloud_sync", Mode::offlineWithBackup},
      {Mode::cloudSync, noRow, Mode::cloudSync},
      {Mode::cloudSync, "offline_only", Mode::cloudSync},
      {Mode::cloudSync, "cloud_sync", Mode::cloudSync},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = std::string("queued ") + (c.queued ? std::string(storageKeyOf(*c.queued)) : "nothing") +
                             ", backend " + c.backendRow.value_or("nothing");
    SCOPED_TRACE(name);
    const std::string email = "queued" + std::to_string(++n) + "@example.com";
    const std::string user = signUp(email);
    if (c.backendRow) storeBackendChoice(email, *c.backendRow);
    if (c.queued) queueChoiceWhileOffline(*c.queued);
    const int queuedBefore = jobsOf(user);
    ASSERT_EQ(queuedBefore, c.queued ? 2 : 0);
    notifier();
    loseTheChoice();
    const models::Task task = runUntilComplete(repository().upsert(sampleRecord<models::Task>(user)));
    const models::FeedbackEntry feedback = runUntilComplete(repository().upsert(sampleRecord<models::FeedbackEntry>(user)));
    sendWhatMayGo();
    ASSERT_EQ(jobsOf(user), queuedBefore + 2);

    runUntilComplete(notifier().recoverFromBackend());
    sendWhatMayGo();

    const bool known = c.taken.has_value();
    EXPECT_EQ(DataPreferences::isKnown(), known);
    if (known) {
      EXPECT_TRUE(notifier().state().known);
      EXPECT_EQ(DataPreferences::current(), *c.taken);
      EXPECT_EQ(notifier().state().storagePreference, *c.taken);
      EXPECT_EQ(preferences->getString(DataPreferences::kStoragePreferenceKey), std::string(storageKeyOf(*c.taken)));
      // The user's queued write went out too: the backend now holds the same choice.
      EXPECT_EQ(backendChoiceOf(user), std::string(storageKeyOf(*c.taken)));
    }
    // Uploads resume; under an offline choice the task queued since the loss was taken out, not sent.
    EXPECT_EQ(onBackend("tasks", *task.id), c.taken == Mode::cloudSync);
    EXPECT_EQ(onBackend("feedback_entries", *feedback.id), known);
    EXPECT_EQ(jobsOf(user), known ? 0 : 2);
  }
}

// While the choice is unknown it holds cloud sync, its default, and nothing may take that for the user's:
// not the AI switch (unavailable then, and it never writes the storage column), nor the recovery at the
// next start. Only the user's own pick changes the choice, and cloud sync is confirmed first.
TEST_F(LostStorageChoiceTest, AnUnknownChoiceBecomesCloudSyncOnlyByTheUsersPick) {
  enum class Held { queued, onBackend };  // the choice before the loss: made offline, or sent
  enum class Meanwhile { nothing, aiSwitchTried, picksOffline, picksCloud };
  struct Case {
    Mode before;
    Held held;
    Meanwhile meanwhile;
    Mode after;  // after the next start; what the device keeps goes up only under cloud sync
  };
  std::vector<Case> cases;
  for (Mode before : {Mode::offlineOnly, Mode::offlineWithBackup, Mode::cloudSync})
    for (Held held : {Held::queued, Held::onBackend}) {
      cases.push_back({before, held, Meanwhile::nothing, before});
      cases.push_back({before, held, Meanwhile::aiSwitchTried, before});
      cases.push_back({before, held, Meanwhile::picksOffline, Mode::offlineOnly});
      cases.push_back({before, held, Meanwhile::picksCloud, Mode::cloudSync});
    }
  const char* meanwhileNames[] = {"nothing", "the AI switch is tried", "the user picks offline", "the user picks cloud"};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(storageKeyOf(c.before)) + (c.held == Held::queued ? " (queued)" : " (on the backend)") +
                 ", then " + meanwhileNames[static_cast<int>(c.meanwhile)]);
    const std::string email = "unknown" + std::to_string(++n) + "@example.com";
    const std::string user = signUp(email);
    if (c.held == Held::queued) {
      queueChoiceWhileOffline(c.before);
    } else {
      runUntilComplete(notifier().setStoragePreference(c.before));
      sendWhatMayGo();
      ASSERT_EQ(backendChoiceOf(user), std::string(storageKeyOf(c.before)));
    }

    // A start over an unreadable preferences file.
    container.reset();
    settle();
    loseTheChoice();
    ASSERT_FALSE(notifier().state().known);
    const models::Task heldTask = runUntilComplete(repository().upsert(sampleRecord<models::Task>(user)));
    bool confirmed = false;
    switch (c.meanwhile) {
      case Meanwhile::nothing:
        break;
      case Meanwhile::aiSwitchTried:
        runUntilComplete(notifier().setAiMailSummary(true));
        EXPECT_FALSE(notifier().state().aiMailSummaryEnabled);
        break;
      case Meanwhile::picksOffline:
      case Meanwhile::picksCloud: {
        const Mode picked = c.meanwhile == Meanwhile::picksCloud ? Mode::cloudSync : Mode::offlineOnly;
        EXPECT_TRUE(runUntilComplete(selectStorage(graph(), picked, [asked = &confirmed]() -> Task<bool> {
          *asked = true;
          co_return true;
        })));
        break;
      }
    }
    EXPECT_EQ(confirmed, c.meanwhile == Meanwhile::picksCloud);
    sendWhatMayGo();

    // The next start, and its sign-in's recovery.
    restart();
    runUntilComplete(notifier().recoverFromBackend());
    sendWhatMayGo();
    const models::Task laterTask = runUntilComplete(repository().upsert(sampleRecord<models::Task>(user)));
    sendWhatMayGo();

    EXPECT_TRUE(DataPreferences::isKnown());
    EXPECT_EQ(DataPreferences::current(), c.after);
    EXPECT_EQ(preferences->getString(DataPreferences::kStoragePreferenceKey), std::string(storageKeyOf(c.after)));
    EXPECT_EQ(onBackend("tasks", *heldTask.id), c.after == Mode::cloudSync);
    EXPECT_EQ(onBackend("tasks", *laterTask.id), c.after == Mode::cloudSync);
    EXPECT_EQ(backendChoiceOf(user), std::string(storageKeyOf(c.after)));
    EXPECT_NE(backendColumnOf(user, "ai_mail_summary_enabled"), std::optional<nlohmann::json>(true));
    EXPECT_EQ(jobsOf(user), 0);
  }
}

// A recovery is for the user it started for: a sign-in as someone else neither joins it nor takes what
// it finds. The same user signing in again joins it.
TEST_F(LostChoiceSlowBackendTest, ARecoveryTakesOnlyTheChoiceOfTheUserStillSignedIn) {
  struct Case {
    const char* name;
    std::optional<std::string> first;   // the first user's backend row
    bool sameUserAgain;                 // the second sign-in is the first user's
    std::optional<std::string> second;  // the second user's backend row
    std::optional<Mode> taken;          // none: still unknown, uploads wait
    int reads;                          // of the preferences row
  };
  const std::optional<std::string> noRow;
  const Case cases[] = {
      {"offline, then another user on cloud sync", "offline_only", false, "cloud_sync", Mode::cloudSync, 2},
      {"cloud sync, then another user offline", "cloud_sync", false, "offline_only", Mode::offlineOnly, 2},
      {"cloud sync, then another user without a row", "cloud_sync", false, noRow, std::nullopt, 2},
      {"offline, then the same user again", "offline_only", true, noRow, Mode::offlineOnly, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string firstEmail = "first" + std::to_string(++n) + "@example.com";
    const std::string secondEmail = c.sameUserAgain ? firstEmail : "second" + std::to_string(n) + "@example.com";
    signUp(firstEmail);
    if (c.first) storeBackendChoice(firstEmail, *c.first);
    if (!c.sameUserAgain) {
      signUp(secondEmail);
      if (c.second) storeBackendChoice(secondEmail, *c.second);
    }
    const std::string secondUser = *backend.userIdForEmail(secondEmail);
    runUntilComplete(AppRepository::backendClient().auth().signOut());
    age(seconds(60));  // the sign-ins below are not sign-ups

    // A start over an unreadable preferences file, signed out.
    container.reset();
    settle();
    loseTheChoice();
    auto listener = AuthListener::create(graph());
    ProviderSubscription subscription = listener->listen();
    settle();
    ASSERT_FALSE(DataPreferences::isKnown());
    const int readsBefore = door.reads();
    logs.lines.clear();

    door.holdNextRead();
    runUntilComplete(AppRepository::backendClient().auth().signInWithPassword(firstEmail, testing::kPassword));
    settleAroundTheHeldRead();
    ASSERT_TRUE(door.holding());
    runUntilComplete(AppRepository::backendClient().auth().signOut());
    settleAroundTheHeldRead();
    runUntilComplete(AppRepository::backendClient().auth().signInWithPassword(secondEmail, testing::kPassword));
    settleAroundTheHeldRead();
    const models::Task task = runUntilComplete(repository().upsert(sampleRecord<models::Task>(secondUser)));
    door.release();
    settle();
    sendWhatMayGo();

    EXPECT_EQ(DataPreferences::isKnown(), c.taken.has_value());
    if (c.taken) EXPECT_EQ(DataPreferences::current(), *c.taken);
    EXPECT_EQ(onBackend("tasks", *task.id), c.taken == Mode::cloudSync);
    EXPECT_EQ(door.reads() - readsBefore, c.reads);
    // The first user's row did come back, late, and was dropped for another's sign-in.
    EXPECT_FALSE(logs.has("Could not read the storage choice from the backend"));
    EXPECT_EQ(logs.has("[DataPreferences] The signed-in user changed"), !c.sameUserAgain);

    // The next row starts known, signed out.
    runUntilComplete(AppRepository::backendClient().auth().signOut());
    settle();
    if (!DataPreferences::isKnown()) runUntilComplete(notifier().setStoragePreference(Mode::cloudSync));
    sendWhatMayGo();
  }
}

// Since the loss, a queued write of the choice is the user's only when it names the pick the preferences
// hold; an older build's AI switch wrote the default there, which must not be taken for a choice.
TEST_F(LostStorageChoiceTest, TheRecoveryTakesFromTheQueueOnlyTheUsersOwnWritesOfTheChoice) {
  struct Case {
    const char* name;
    std::optional<std::string> backendRow;
    Mode writtenSinceTheLoss;
    std::optional<Mode> picked;  // what the preferences hold since the loss: the user's pick
    std::optional<Mode> taken;   // none: still unknown, uploads wait
  };
  const Case cases[] = {
      {"the AI switch wrote cloud sync, the row says offline", "offline_only", Mode::cloudSync, std::nullopt,
       Mode::offlineOnly},
      {"the AI switch wrote cloud sync, no row", std::nullopt, Mode::cloudSync, std::nullopt, std::nullopt},
      {"the user picked offline, the row says cloud sync", "cloud_sync", Mode::offlineOnly, Mode::offlineOnly,
       Mode::offlineOnly},
      {"the user picked cloud sync, the row says offline", "offline_only", Mode::cloudSync, Mode::cloudSync,
       Mode::cloudSync},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string email = "since" + std::to_string(++n) + "@example.com";
    const std::string user = signUp(email);
    if (c.backendRow) storeBackendChoice(email, *c.backendRow);
    container.reset();
    settle();
    loseTheChoice();
    const models::Task task = runUntilComplete(repository().upsert(sampleRecord<models::Task>(user)));
    age(seconds(1));
    if (c.picked) preferences->setString(DataPreferences::kStoragePreferenceKey, std::string(storageKeyOf(*c.picked)));
    runUntilComplete(UserPreferencesService::syncDataPreferences(!c.picked, c.writtenSinceTheLoss,
                                                                 *graph().read(supabaseServiceProvider)));
    sendWhatMayGo();
    ASSERT_EQ(jobsOf(user), 2);  // the task and the write, held

    restart();
    runUntilComplete(notifier().recoverFromBackend());
    sendWhatMayGo();

    EXPECT_EQ(DataPreferences::isKnown(), c.taken.has_value());
    if (c.taken) EXPECT_EQ(DataPreferences::current(), *c.taken);
    EXPECT_EQ(onBackend("tasks", *task.id), c.taken == Mode::cloudSync);

    // The next row starts known.
    if (!DataPreferences::isKnown()) runUntilComplete(notifier().setStoragePreference(Mode::offlineOnly));
    sendWhatMayGo();
  }
}

// The app asks the backend row at each sign-in while the choice is unknown.
TEST_F(LostStorageChoiceTest, ASignInTakesTheLostChoiceFromTheBackendRow) {
  signUp("ann@example.com");
  storeBackendChoice("ann@example.com", "offline_only");
  runUntilComplete(AppRepository::backendClient().auth().signOut());
  loseTheChoice();
  auto listener = AuthListener::create(graph());
  ProviderSubscription subscription = listener->listen();
  settle();
  ASSERT_FALSE(DataPreferences::isKnown());

  age(seconds(60));
  runUntilComplete(AppRepository::backendClient().auth().signInWithPassword("ann@example.com", testing::kPassword));
  settle();

  EXPECT_TRUE(DataPreferences::isKnown());
  EXPECT_EQ(DataPreferences::current(), Mode::offlineOnly);
  EXPECT_EQ(notifier().state().storagePreference, Mode::offlineOnly);
}

}  // namespace
}  // namespace tovra
