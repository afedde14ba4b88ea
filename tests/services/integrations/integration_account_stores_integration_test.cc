// The account stores over a real preferences file and an in-memory credential store (one test on the
// real keyring): the key layout, the JSON text, and what removal takes with it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/core/async/delay.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/async/when_all.h"
#include "app/models/integration_account.h"
#include "app/platform/credentials/credential_store.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/integrations/gmail_account_store.h"
#include "app/services/integrations/google_account_store.h"
#include "app/services/integrations/integration_account_store.h"
#include "tests/support/async_helpers.h"
#include "tests/support/fake_credential_store.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using testing::FakeCredentialStore;

// Takes a second per operation, so that operations started together interleave.
class SlowCredentialStore final : public CredentialStore {
 public:
  Task<std::optional<std::string>> read(std::string key) override {
    co_await delay(std::chrono::seconds(1));
    co_return co_await inner.read(std::move(key));
  }
  Task<void> write(std::string key, std::string value) override {
    co_await delay(std::chrono::seconds(1));
    co_await inner.write(std::move(key), std::move(value));
  }
  Task<void> remove(std::string key) override {
    co_await delay(std::chrono::seconds(1));
    co_await inner.remove(std::move(key));
  }
  FakeCredentialStore inner;
};

class AccountStoresTest : public ::testing::Test {
 protected:
  VirtualScheduler scheduler{DateTime::utc(2026, 3, 2, 9, 30).microsecondsSinceEpoch()};
  ScopedScheduler scoped{scheduler};
  testing::TempDir dir;
  std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(dir / "preferences.json");
  std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
  GoogleAccountStore google{*preferences, credentials};
  GmailAccountStore gmail{*preferences, credentials};
};

TEST(IntegrationAccount, JsonTextIsExactAndRoundTrips) {
  const IntegrationAccount account{"0b6f4f4e-3c8a-4d5e-9a8b-2c1d0e9f8a7b", "gmail", "ada@example.com",
                                   DateTime::local(2026, 3, 2, 10, 15, 7)};
  EXPECT_EQ(account.toJson().dump(),
            R"({"id":"0b6f4f4e-3c8a-4d5e-9a8b-2c1d0e9f8a7b","provider":"gmail","displayName":"ada@example.com",)"
            R"("connectedAt":"2026-03-02T10:15:07.000"})");
  EXPECT_EQ(IntegrationAccount::fromJson(account.toJson()), account);
  nlohmann::json missing = account.toJson();
  missing.erase("displayName");
  EXPECT_THROW(IntegrationAccount::fromJson(missing), std::invalid_argument);
}

TEST_F(AccountStoresTest, AnAddedAccountIsListedWithItsTokensInTheCredentialStoreOnly) {
  EXPECT_TRUE(google.listAccounts().empty());
  const IntegrationAccount added =
      runUntilComplete(google.addAccount("ya29.a", "ada@example.com", 3599, std::string("1//r")));
  EXPECT_EQ(added.provider, "google_calendar");
  EXPECT_EQ(added.connectedAt, DateTime::now());
  EXPECT_EQ(google.listAccounts(), std::vector<IntegrationAccount>{added});
  EXPECT_EQ(preferences->getString("google_calendar_accounts"), "[" + added.toJson().dump() + "]");

  EXPECT_EQ(credentials->values().at("google_calendar_access_token_" + added.id), "ya29.a");
  EXPECT_EQ(credentials->values().at("google_calendar_refresh_token_" + added.id), "1//r");
  EXPECT_EQ(preferences->getInt("google_calendar_expires_at_" + added.id),
            DateTime::now().millisecondsSinceEpoch() + 3'599'000);
  EXPECT_EQ(google.tokenExpiresAt(added.id), DateTime::now() + std::chrono::seconds(3599));
  EXPECT_EQ(runUntilComplete(google.accessToken(added.id)), "ya29.a");
  EXPECT_EQ(runUntilComplete(google.refreshToken(added.id)), "1//r");
  for (const auto& key : preferences->keys()) {
    const auto text = preferences->getString(key);
    EXPECT_FALSE(text && (text->find("ya29.a") != std::string::npos || text->find("1//r") != std::string::npos)) << key;
  }

  // Without a refresh token none is stored; the same address twice makes two accounts.
  const IntegrationAccount again = runUntilComplete(google.addAccount("ya29.b", "ada@example.com", 60, std::nullopt));
  EXPECT_EQ(google.listAccounts(), (std::vector<IntegrationAccount>{added, again}));
  EXPECT_EQ(runUntilComplete(google.refreshToken(again.id)), std::nullopt);
}

TEST_F(AccountStoresTest, WithoutTheCredentialStoreNothingIsAddedAndNothingFallsBack) {
  credentials->setUnavailable(true);
  EXPECT_TRUE(testing::thrown<CredentialStoreError>(gmail.addAccount("a", "ada@example.com", 60, std::string("r"))));
  EXPECT_TRUE(gmail.listAccounts().empty());
  EXPECT_TRUE(testing::thrown<CredentialStoreError>(gmail.accessToken("x")));
  for (const auto& key : preferences->keys()) EXPECT_EQ(key.find("token"), std::string::npos) << key;
}

TEST_F(AccountStoresTest, RemovingAGoogleAccountTakesItsTokensSyncTokenAndTwoWayChoice) {
  const IntegrationAccount a = runUntilComplete(google.addAccount("ta", "a@example.com", 60, std::string("ra")));
  const IntegrationAccount b = runUntilComplete(google.addAccount("tb", "b@example.com", 60, std::string("rb")));
  google.saveSyncToken(a.id, "sync-a");
  google.saveSyncToken(b.id, "sync-b");

  google.setPrimaryDualSyncAccount(a.id);
  runUntilComplete(google.removeAccount(b.id));
  EXPECT_EQ(google.primaryDualSyncAccountId(), a.id) << "another account's removal keeps the two-way choice";
  EXPECT_EQ(google.listAccounts(), std::vector<IntegrationAccount>{a});
  EXPECT_EQ(google.syncToken(b.id), std::nullopt);
  EXPECT_EQ(google.syncToken(a.id), "sync-a");
  EXPECT_FALSE(credentials->values().contains("google_calendar_access_token_" + b.id));
  EXPECT_FALSE(credentials->values().contains("google_calendar_refresh_token_" + b.id));
  EXPECT_FALSE(preferences->containsKey("google_calendar_expires_at_" + b.id));

  runUntilComplete(google.removeAccount(a.id));
  EXPECT_EQ(google.primaryDualSyncAccountId(), std::nullopt) << "the two-way account's removal clears the choice";
  EXPECT_TRUE(google.listAccounts().empty());
  EXPECT_TRUE(credentials->values().empty());

  runUntilComplete(google.removeAccount("unknown"));
  EXPECT_TRUE(google.listAccounts().empty());
}

TEST_F(AccountStoresTest, CalendarAndMailListsAreIndependent) {
  const IntegrationAccount calendar = runUntilComplete(google.addAccount("tc", "ada@example.com", 60, std::string("rc")));
  const IntegrationAccount mail = runUntilComplete(gmail.addAccount("tm", "ada@example.com", 60, std::string("rm")));
  EXPECT_NE(calendar.id, mail.id);
  EXPECT_EQ(mail.provider, "gmail");
  EXPECT_EQ(google.listAccounts(), std::vector<IntegrationAccount>{calendar});
  EXPECT_EQ(gmail.listAccounts(), std::vector<IntegrationAccount>{mail});
  EXPECT_EQ(credentials->values().at("gmail_access_token_" + mail.id), "tm");
  runUntilComplete(gmail.removeAccount(mail.id));
  EXPECT_EQ(google.listAccounts(), std::vector<IntegrationAccount>{calendar});
  EXPECT_EQ(runUntilComplete(google.accessToken(calendar.id)), "tc");
}

TEST_F(AccountStoresTest, ConcurrentAddsAndRemovalsAllLand) {
  auto slow = std::make_shared<SlowCredentialStore>();
  GoogleAccountStore store(*preferences, slow);
  std::vector<IntegrationAccount> added;
  for (const char* name : {"a@example.com", "b@example.com", "c@example.com"})
    added.push_back(runUntilComplete(store.addAccount("t", name, 60, std::nullopt)));
  std::vector<Task<void>> removals;
  removals.push_back(store.removeAccount(added[0].id));
  removals.push_back(store.removeAccount(added[2].id));
  runUntilComplete(whenAll(std::move(removals)));
  EXPECT_EQ(store.listAccounts(), std::vector<IntegrationAccount>{added[1]});

  std::vector<Task<IntegrationAccount>> adds;
  adds.push_back(store.addAccount("t", "d@example.com", 60, std::nullopt));
  adds.push_back(store.addAccount("t", "e@example.com", 60, std::nullopt));
  const std::vector<IntegrationAccount> both = runUntilComplete(whenAll(std::move(adds)));
  EXPECT_EQ(store.listAccounts(), (std::vector<IntegrationAccount>{added[1], both[0], both[1]}));
  EXPECT_EQ(slow->inner.values().size(), 3u);
}

TEST_F(AccountStoresTest, AnUnreadableListReadsAsNoneWithOneWarning) {
  testing::LogCapture logs;
  for (const char* text : {"not json", R"({"id":"x"})", R"([{"id":"x","provider":"gmail"}])"}) {
    preferences->setString("gmail_accounts", text);
    EXPECT_TRUE(gmail.listAccounts().empty()) << text;
  }
  EXPECT_EQ(logs.matching("accounts are unreadable").size(), 1u);
}

TEST(AccountStoreOnTheKeyring, TokensGoToTheRealSecretServiceAndAreRemovedWithTheAccount) {
  testing::TempDir dir;
  auto preferences = PreferencesStore::open(dir / "preferences.json");
  auto keyring = std::make_shared<SecretServiceCredentialStore>("io.tovra.test-accounts");
  GmailAccountStore store(*preferences, keyring);
  const IntegrationAccount added = runUntilComplete(store.addAccount("kt-access", "ada@example.com", 60, std::string("kt-refresh")));
  EXPECT_EQ(runUntilComplete(keyring->read("gmail_access_token_" + added.id)), "kt-access");
  EXPECT_EQ(runUntilComplete(store.refreshToken(added.id)), "kt-refresh");
  runUntilComplete(store.removeAccount(added.id));
  EXPECT_EQ(runUntilComplete(keyring->read("gmail_access_token_" + added.id)), std::nullopt);
  EXPECT_EQ(runUntilComplete(keyring->read("gmail_refresh_token_" + added.id)), std::nullopt);
}

}  // namespace
}  // namespace tovra
