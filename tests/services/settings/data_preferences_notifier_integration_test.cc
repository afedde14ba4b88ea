// A storage choice lost with an unreadable preferences file, against the development backend: nothing
// goes up while it is unknown (the queue keeps every job); the user's write of it still queued, else the
// backend's row, or the user's next choice tells it again. An offline choice then drops from the queue
// the uploads of the records it keeps on this device (the records stay); a cloud choice sends them.
#include "app/services/settings/data_preferences_notifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "app/models/task.h"
#include "app/models/feedback_entry.h"
#include "app/providers/auth_listener.h"
#include "app/providers/core_providers.h"
#include "app/providers/service_providers.h"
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
  LostStorageChoiceTest() { configure(); }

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

  HttpClient http;
  HttpClientSender sender{http};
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
