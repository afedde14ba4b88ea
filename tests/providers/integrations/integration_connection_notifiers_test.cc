// The connection, account and sync-target notifiers over fake service ports: what each operation does
// to the state, to the app-wide refresh and to the log, and how a revocation reaches the state.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/completer.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/spawn.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/providers/integrations/asana_providers.h"
#include "app/providers/integrations/github_dual_sync_target_notifier.h"
#include "app/providers/integrations/gmail_accounts_notifier.h"
#include "app/providers/integrations/google_accounts_notifier.h"
#include "app/providers/integrations/integration_connection_notifier.h"
#include "app/providers/integrations/jira_providers.h"
#include "app/providers/integrations/preference_label.h"
#include "app/providers/integrations/trello_dual_sync_target_notifier.h"
#include "tests/support/async_helpers.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

// A single-account service: what it has stored, and how its next connect answers.
struct FakeConnection {
  enum class Answer { yes, no, fails };
  bool stored = false;
  std::optional<std::string> name;
  Answer answer = Answer::yes;
  std::vector<std::string> connectedWith;
  int isConnectedCalls = 0;
  bool disconnectFails = false;
  // The notifier's state text while the service works on a connect.
  std::function<std::string()> stateDuringConnect;
  std::vector<std::string> statesDuringConnect;

  Task<bool> connect(std::string credential) {
    connectedWith.push_back(credential);
    if (stateDuringConnect) statesDuringConnect.push_back(stateDuringConnect());
    if (answer == Answer::fails) throw std::runtime_error("Asana API error 500");
    stored = answer == Answer::yes;
    if (stored) name = "Ada";
    co_return stored;
  }
  Task<bool> isConnected() {
    ++isConnectedCalls;
    co_return stored;
  }
  Task<void> disconnect() {
    if (disconnectFails) throw std::runtime_error("keyring locked");
    stored = false;
    name.reset();
    co_return;
  }

  ConnectionPort<std::string> port() {
    return {[this](std::string c) { return connect(std::move(c)); }, [this] { return disconnect(); },
            [this] { return isConnected(); }, [this] { return ready(name); }};
  }
};

class ConnectionNotifierTest : public ::testing::Test {
 protected:
  std::shared_ptr<AsanaConnectionNotifier> asana() {
    return std::make_shared<AsanaConnectionNotifier>(service.port(), [this] { ++refreshes; }, &revocations);
  }

  FakeConnection service;
  IntegrationRevocations revocations;
  int refreshes = 0;
};

TEST(ConnectionStatusText, NamesTheIntegrationsEnumAndTheValue) {
  struct Case {
    IntegrationId kind;
    ConnectionStatus status;
    const char* want;
  };
  const Case cases[] = {
      {IntegrationId::asana, ConnectionStatus::connected, "AsanaConnectionStatus.connected"},
      {IntegrationId::appleCalendar, ConnectionStatus::disconnected, "CalendarConnectionStatus.disconnected"},
      {IntegrationId::teams, ConnectionStatus::connecting, "TeamsConnectionStatus.connecting"},
      {IntegrationId::github, ConnectionStatus::connected, "GithubConnectionStatus.connected"},
      {IntegrationId::outlookCalendar, ConnectionStatus::connected, "OutlookConnectionStatus.connected"},
  };
  for (const auto& c : cases) EXPECT_EQ(connectionStatusText(c.kind, c.status), c.want);
  EXPECT_EQ(JiraConnectionState::connected("x").statusText(), "JiraConnectionStatus.connected");
  EXPECT_EQ(integrationRow(IntegrationId::monday).connectFailedMessage, "Monday connect failed");
}

TEST_F(ConnectionNotifierTest, RestoreReadsTheStoredConnectionWithoutConnecting) {
  service.stored = true;
  service.name = "Ada";
  auto notifier = asana();
  EXPECT_EQ(notifier->state(), AsanaConnectionState::disconnected()) << "until restore has run";
  runUntilComplete(notifier->restore());
  EXPECT_EQ(notifier->state(), AsanaConnectionState::connected("Ada"));
  EXPECT_TRUE(service.connectedWith.empty());
  EXPECT_EQ(refreshes, 0);

  service.stored = false;
  auto fresh = asana();
  runUntilComplete(fresh->restore());
  EXPECT_EQ(fresh->state(), AsanaConnectionState::disconnected());
}

TEST_F(ConnectionNotifierTest, ConnectEndsConnectedWithOneRefreshOrDisconnectedWithNone) {
  struct Case {
    FakeConnection::Answer answer;
    bool want;
    AsanaConnectionState state;
    int refreshes;
    std::vector<std::string> logged;
  };
  const Case cases[] = {
      {FakeConnection::Answer::yes, true, AsanaConnectionState::connected("Ada"), 1, {}},
      {FakeConnection::Answer::no, false, AsanaConnectionState::disconnected(), 0, {}},
      {FakeConnection::Answer::fails, false, AsanaConnectionState::disconnected(), 0,
       {"[Providers] Asana connect failed | Asana API error 500"}},
  };
  for (const auto& c : cases) {
    testing::LogCapture logs;
    service = FakeConnection{};
    service.answer = c.answer;
    refreshes = 0;
    auto notifier = asana();
    service.stateDuringConnect = [notifier] { return notifier->state().statusText(); };
    EXPECT_EQ(runUntilComplete(notifier->connect("pat-secret")), c.want);
    EXPECT_EQ(service.statesDuringConnect, std::vector<std::string>{"AsanaConnectionStatus.connecting"});
    EXPECT_EQ(service.connectedWith, std::vector<std::string>{"pat-secret"});
    EXPECT_EQ(notifier->state(), c.state);
    EXPECT_EQ(refreshes, c.refreshes);
    EXPECT_EQ(logs.lines, c.logged);
  }
}

TEST_F(ConnectionNotifierTest, JiraHandsOverItsThreeFieldsAndReadsItsLabelAfterConnecting) {
  testing::TempDir dir;
  auto preferences = PreferencesStore::open(dir / "preferences.json");
  std::vector<std::string> sent;
  PreferencesStore* store = preferences.get();
  ConnectionPort<JiraCredentials> port{
      [store, &sent](JiraCredentials c) {
        sent = {c.email, c.apiToken, c.siteUrl};
        store->setString("jira_name", "Ada L.");
        return ready(true);
      },
      [] { return ready(); }, [] { return ready(false); }, preferenceLabel(*preferences, "jira_name")};
  auto jira = std::make_shared<JiraConnectionNotifier>(port, [] {});
  EXPECT_TRUE(runUntilComplete(jira->connect(JiraCredentials{"ada@example.com", "tok", "https://ada.example.net"})));
  EXPECT_EQ(sent, (std::vector<std::string>{"ada@example.com", "tok", "https://ada.example.net"}));
  EXPECT_EQ(jira->state(), JiraConnectionState::connected("Ada L."));
}

TEST_F(ConnectionNotifierTest, DisconnectRefreshesOnceAndAFailedOneChangesNothing) {
  service.stored = true;
  service.name = "Ada";
  auto notifier = asana();
  runUntilComplete(notifier->restore());
  service.disconnectFails = true;
  EXPECT_TRUE(testing::thrown<std::runtime_error>(notifier->disconnect()));
  EXPECT_EQ(notifier->state(), AsanaConnectionState::connected("Ada"));
  EXPECT_EQ(refreshes, 0);
  service.disconnectFails = false;
  runUntilComplete(notifier->disconnect());
  EXPECT_EQ(notifier->state(), AsanaConnectionState::disconnected());
  EXPECT_EQ(refreshes, 1);
}

TEST_F(ConnectionNotifierTest, ARevocationOfItsServiceTurnsItDisconnectedWithOneRefresh) {
  service.stored = true;
  service.name = "Ada";
  auto notifier = asana();
  runUntilComplete(notifier->restore());

  revocations.publish({"github", std::nullopt});
  testing::settle();
  EXPECT_EQ(notifier->state(), AsanaConnectionState::connected("Ada")) << "another service's revocation";

  revocations.publish({"asana", std::nullopt});  // the credential is still stored: a stale event
  testing::settle();
  EXPECT_EQ(notifier->state(), AsanaConnectionState::connected("Ada"));

  service.stored = false;  // the service forgot the refused credential
  revocations.publish({"asana", std::nullopt});
  testing::settle();
  EXPECT_EQ(notifier->state(), AsanaConnectionState::disconnected());
  EXPECT_EQ(refreshes, 1);
  revocations.publish({"asana", std::nullopt});
  testing::settle();
  EXPECT_EQ(refreshes, 1) << "already disconnected: nothing more";
}

// A multi-account service: its list, its two-way account, and the attempts it starts.
struct FakeAccounts {
  std::vector<IntegrationAccount> accounts;
  std::optional<std::string> primary;
  std::optional<IntegrationAccount> nextAttemptBrings;
  int cancels = 0;

  IntegrationAccount account(const std::string& id) {
    return IntegrationAccount{id, "google_calendar", id + "@example.com", DateTime::local(2026, 3, 2)};
  }
  Task<AccountConnectionAttempt> begin() {
    AccountConnectionAttempt attempt;
    attempt.authorizationUrl = "https://accounts.example.invalid/o/oauth2/v2/auth";
    FakeAccounts* self = this;
    attempt.result = [self]() -> Task<std::optional<IntegrationAccount>> {
      if (self->nextAttemptBrings) self->accounts.push_back(*self->nextAttemptBrings);
      return ready(self->nextAttemptBrings);
    };
    attempt.cancel = [self] {
      ++self->cancels;
      return ready();
    };
    co_return attempt;
  }
  Task<void> remove(std::string id) {
    std::erase_if(accounts, [&](const IntegrationAccount& a) { return a.id == id; });
    if (primary == id) primary.reset();
    co_return;
  }

  AccountListPort port(std::string providerId) {
    return {providerId, [this] { return accounts; }, [this] { return begin(); },
            [this](std::string id) { return remove(std::move(id)); }};
  }
  PrimaryAccountPort primaryPort() {
    return {[this] { return primary; },
            [this](std::string id) {
              primary = id;
              return ready();
            },
            [this] {
              primary.reset();
              return ready();
            }};
  }
};

class AccountNotifierTest : public ::testing::Test {
 protected:
  std::shared_ptr<GoogleAccountsNotifier> googleAccounts() {
    return std::make_shared<GoogleAccountsNotifier>(calendar.port("google_calendar"), calendar.primaryPort(),
                                                    [this] { ++refreshes; }, &revocations);
  }

  FakeAccounts calendar;
  IntegrationRevocations revocations;
  int refreshes = 0;
};

TEST_F(AccountNotifierTest, AnAdditionThatBringsNoAccountChangesNothing) {
  calendar.accounts = {calendar.account("a")};
  calendar.primary = "a";
  auto notifier = googleAccounts();
  const GoogleAccountsState initial{{calendar.account("a")}, "a"};
  EXPECT_EQ(notifier->state(), initial);

  AccountConnectionAttempt attempt = runUntilComplete(notifier->beginConnectAccount());
  EXPECT_FALSE(runUntilComplete(notifier->awaitConnectAccount(attempt)));
  EXPECT_EQ(notifier->state(), initial);
  EXPECT_EQ(refreshes, 0);

  calendar.nextAttemptBrings = calendar.account("b");
  attempt = runUntilComplete(notifier->beginConnectAccount());
  EXPECT_TRUE(runUntilComplete(notifier->awaitConnectAccount(attempt)));
  EXPECT_EQ(notifier->state(), (GoogleAccountsState{{calendar.account("a"), calendar.account("b")}, "a"}));
  EXPECT_EQ(refreshes, 1);
}

TEST_F(AccountNotifierTest, RemovingTheTwoWayAccountClearsItFromTheState) {
  calendar.accounts = {calendar.account("a"), calendar.account("b")};
  auto notifier = googleAccounts();
  runUntilComplete(notifier->setPrimaryDualSyncAccount("b"));
  EXPECT_EQ(notifier->state().primaryDualSyncAccountId, "b");
  runUntilComplete(notifier->disconnectAccount("b"));
  EXPECT_EQ(notifier->state(), (GoogleAccountsState{{calendar.account("a")}, std::nullopt}));
  EXPECT_EQ(refreshes, 2);
}

TEST_F(AccountNotifierTest, ARevocationRereadsTheListAndRefreshesWhenItChanged) {
  calendar.accounts = {calendar.account("a"), calendar.account("b")};
  auto google = googleAccounts();
  FakeAccounts mail;
  mail.accounts = {mail.account("m")};
  auto gmail = std::make_shared<GmailAccountsNotifier>(mail.port("gmail"), [this] { ++refreshes; }, &revocations);

  calendar.accounts.erase(calendar.accounts.begin());  // the service dropped "a" after a refused refresh
  revocations.publish({"google_calendar", "a"});
  EXPECT_EQ(google->state().accounts, std::vector<IntegrationAccount>{calendar.account("b")});
  EXPECT_EQ(gmail->state(), std::vector<IntegrationAccount>{mail.account("m")});
  EXPECT_EQ(refreshes, 1);
  revocations.publish({"google_calendar", "a"});
  EXPECT_EQ(refreshes, 1) << "nothing changed";
}

TEST(DualSyncTargetNotifiers, TrelloRefreshesOnceAfterItsPullAndGithubNever) {
  std::vector<std::pair<std::string, std::optional<std::string>>> stored;
  Completer<> pullDone;
  int pulls = 0;
  int refreshes = 0;
  TrelloTargetPort port{[&stored](std::string board, std::optional<std::string> list) {
                          stored.emplace_back(board, list);
                          return ready();
                        },
                        [&pulls, pullDone]() -> Task<void> {
                          ++pulls;
                          Completer<> done = pullDone;
                          return [](Completer<> d) -> Task<void> { co_await d.future(); }(done);
                        }};
  auto trello = std::make_shared<TrelloDualSyncTargetNotifier>(port, [&refreshes] { ++refreshes; }, "old-board");
  EXPECT_EQ(trello->state(), "old-board");
  runUntilComplete(trello->select(TrelloBoardChoice{std::nullopt, "board-2", "Roadmap"}));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0], (std::pair<std::string, std::optional<std::string>>{"board-2", std::nullopt}));
  EXPECT_EQ(trello->state(), "board-2") << "set before the pull ends";
  EXPECT_EQ(pulls, 1);
  EXPECT_EQ(refreshes, 0);
  pullDone.complete();
  testing::settle();
  EXPECT_EQ(refreshes, 1);

  std::vector<std::string> repos;
  auto github = std::make_shared<GithubDualSyncTargetNotifier>(
      [&repos](std::string name) {
        repos.push_back(name);
        return ready();
      },
      std::nullopt);
  runUntilComplete(github->select("ada/engine"));
  EXPECT_EQ(repos, std::vector<std::string>{"ada/engine"});
  EXPECT_EQ(github->state(), "ada/engine");
}

}  // namespace
}  // namespace tovra
