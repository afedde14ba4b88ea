// The card, source and event providers over the real services, with every outside host played by one
// stand-in on a free port, credentials in memory and virtual time in Europe/Berlin: what is asked of
// whom, in which order the answers come, and what one failing account or calendar does to the rest.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/http/loopback_server.h"
#include "app/providers/calendar/calendar_providers.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/integrations/apple_calendar_providers.h"
#include "app/providers/integrations/asana_providers.h"
#include "app/providers/integrations/github_providers.h"
#include "app/providers/integrations/gmail_providers.h"
#include "app/providers/integrations/google_calendar_providers.h"
#include "app/providers/integrations/importable_card_providers.h"
#include "app/providers/integrations/imported_card_id_providers.h"
#include "app/providers/integrations/integration_endpoints_provider.h"
#include "app/providers/integrations/jira_providers.h"
#include "app/providers/integrations/linear_providers.h"
#include "app/providers/integrations/monday_providers.h"
#include "app/providers/integrations/notion_providers.h"
#include "app/providers/integrations/outlook_calendar_providers.h"
#include "app/providers/integrations/slack_providers.h"
#include "app/providers/integrations/teams_providers.h"
#include "app/providers/integrations/todoist_providers.h"
#include "app/providers/integrations/trello_providers.h"
#include "app/services/integrations/calendar_integration_exception.h"
#include "app/services/integrations/gmail_account_store.h"
#include "app/services/integrations/google_account_store.h"
#include "app/services/integrations/task_import_exception.h"
#include "tests/providers/provider_graph_fixture.h"
#include "tests/support/endpoints_at.h"
#include "tests/support/stand_in_server.h"

namespace tovra {
namespace {

using models::ExternalCalendarEvent;
using models::ExternalTaskCard;
using testing::settle;
using testing::StandInServer;

constexpr const char* kCalendarList = "/calendar/v3/users/me/calendarList";
constexpr const char* kGmailMessages = "/gmail/v1/users/me/messages";

// A port nothing listens on: what a host without a network looks like.
std::string unreachableHost() {
  LoopbackServer probe;
  return "http://127.0.0.1:" + std::to_string(probe.port());
}

std::vector<std::string> idsOf(const std::vector<ExternalCalendarEvent>& events) {
  std::vector<std::string> ids;
  for (const auto& event : events) ids.push_back(event.id);
  return ids;
}

class CardProvidersTest : public testing::ProviderGraphTest {
 protected:
  CardProvidersTest() { useHost(stand.baseUrl()); }

  // Every outside service at `host`; Microsoft's at `microsoftHost` when given.
  void useHost(const std::string& host, std::optional<std::string> microsoftHost = std::nullopt) {
    IntegrationEndpoints endpoints = testing::endpointsAt(host);
    if (microsoftHost) endpoints.microsoftLoginUrl = endpoints.microsoftGraphUrl = *microsoftHost;
    endpoints.googleIntegrationClientId = "client-id";
    endpoints.googleIntegrationClientSecret = "client-secret";
    endpoints.microsoftClientId = "ms-client";
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        engineMessengerProvider.overrideWithValue(messenger),
        sharedPreferencesProvider.overrideWithValue(preferences.get()),
        credentialStoreProvider.overrideWithValue(std::shared_ptr<CredentialStore>(secrets)),
        integrationEndpointsProvider.overrideWithValue(endpoints)});
  }

  // Made before the graph first reads the store, as a sign-in would have left them.
  std::string addGoogleAccount(const std::string& token, const std::string& email) {
    GoogleAccountStore store(*preferences, secrets);
    return runUntilComplete(store.addAccount(token, email, 3600, std::string("1//" + token))).id;
  }
  std::string addGmailAccount(const std::string& token, const std::string& email) {
    GmailAccountStore store(*preferences, secrets);
    return runUntilComplete(store.addAccount(token, email, 3600, std::string("1//" + token))).id;
  }
  void storeOutlookSignIn() {
    secrets->values()["outlook_access_token"] = "eyJ0.outlook";
    secrets->values()["outlook_refresh_token"] = "M.R3_outlook";
    preferences->setInt("outlook_expires_at", DateTime::now().millisecondsSinceEpoch() + 3'600'000);
  }

  // Each Google account's one selected calendar is named after its token ("ya29.a" → "a@example.com").
  void answerGoogleCalendars() {
    stand.on("GET", kCalendarList, [](const LoopbackRequest& request) {
      const std::string token = request.header("Authorization").value_or("").substr(std::string("Bearer ya29.").size());
      return LoopbackResponse::json(200, R"({"items":[{"id":")" + token + R"(@example.com","selected":true}]})");
    });
  }
  void answerGoogleEvent(const std::string& calendar, const std::string& id, const std::string& localHour) {
    const std::string body = R"({"items":[{"id":")" + id + R"(","summary":"S","start":{"dateTime":"2026-03-05T)" +
                             localHour + R"(:00:00+01:00"},"end":{"dateTime":"2026-03-05T23:00:00+01:00"}}]})";
    stand.on("GET", "/calendar/v3/calendars/" + calendar + "/events",
             [body](const LoopbackRequest&) { return LoopbackResponse::json(200, body); });
  }
  void answerOutlookEvent(const std::string& id, const std::string& utcTime) {
    const std::string body = R"({"value":[{"id":")" + id + R"(","subject":"O","start":{"dateTime":"2026-03-05T)" +
                             utcTime + R"(.0000000"},"end":{"dateTime":"2026-03-05T20:00:00.0000000"}}]})";
    stand.on("GET", "/v1.0/me/calendarView", [body](const LoopbackRequest&) { return LoopbackResponse::json(200, body); });
  }

  // The connection and account notifiers made and their stored connections restored, as at start-up.
  void restoreConnections() {
    graph().read(appleCalendarConnectionProvider);
    graph().read(outlookConnectionProvider);
    graph().read(trelloConnectionProvider);
    graph().read(githubConnectionProvider);
    graph().read(asanaConnectionProvider);
    graph().read(mondayConnectionProvider);
    graph().read(jiraConnectionProvider);
    graph().read(linearConnectionProvider);
    graph().read(todoistConnectionProvider);
    graph().read(notionConnectionProvider);
    graph().read(slackConnectionProvider);
    graph().read(teamsConnectionProvider);
    graph().read(googleAccountsProvider);
    graph().read(gmailAccountsProvider);
    settle();
  }

  // The provider's value once it settled; its error rethrown.
  template <typename P>
  auto settled(const P& provider) {
    ProviderSubscription keep = graph().listen(provider, [](const auto&, const auto&) {});
    settle();
    auto value = graph().read(provider);
    if (value.hasError()) std::rethrow_exception(value.error());
    return *value.valueOrNull();
  }
  std::vector<ExternalCalendarEvent> eventsOf(DateTime day) { return settled(externalEventsForDayProvider(day)); }
  void refresh() { graph().read(dashboardRefreshProvider.notifier()).triggerRefresh(); }

  testing::ScopedTimeZone zone{"Europe/Berlin"};
  std::shared_ptr<testing::FakeCredentialStore> secrets = std::make_shared<testing::FakeCredentialStore>();
  StandInServer stand;
  const DateTime day = DateTime::local(2026, 3, 5);
};

TEST_F(CardProvidersTest, NothingConnectedGivesEmptyValuesWithoutAnyRequest) {
  restoreConnections();
  for (const FutureProvider<ImportableCards>* cards :
       {&asanaImportableCardsProvider, &githubImportableCardsProvider, &jiraImportableCardsProvider,
        &linearImportableCardsProvider, &mondayImportableCardsProvider, &notionImportableCardsProvider,
        &slackImportableCardsProvider, &teamsImportableCardsProvider, &todoistImportableCardsProvider,
        &trelloImportableCardsProvider, &gmailImportableCardsProvider})
    EXPECT_TRUE(settled(*cards).empty());
  for (const char* source :
       {"trello", "github", "asana", "monday", "jira", "linear", "todoist", "notion", "slack", "teams", "gmail"})
    EXPECT_TRUE(settled(backlogSourceCardsProvider(source)).empty()) << source;
  EXPECT_TRUE(graph().read(connectedTaskSourcesProvider).empty());
  EXPECT_TRUE(eventsOf(day).empty());
  EXPECT_TRUE(stand.requests().empty());
}

TEST_F(CardProvidersTest, SourcesFollowTheSidePanelOrderWhateverOrderTheyWereConnectedIn) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> secrets;
    bool gmailAccount;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"slack and asana", {{"slack_token", "xoxp"}, {"asana_token", "1/2"}}, false, {"asana", "slack"}},
      {"trello with half its credential", {{"trello_token", "t"}}, false, {}},
      {"trello and one gmail account", {{"trello_api_key", "k"}, {"trello_token", "t"}}, true, {"trello", "gmail"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    secrets->values().clear();
    for (const auto& [key, value] : c.secrets) secrets->values()[key] = value;
    if (c.gmailAccount) addGmailAccount("ya29.g", "ann@example.com");
    useHost(stand.baseUrl());
    restoreConnections();
    EXPECT_EQ(graph().read(connectedTaskSourcesProvider), c.want);
  }
  EXPECT_TRUE(stand.requests().empty()) << "restoring looks only at what is stored";
}

TEST_F(CardProvidersTest, ACardFamilyMemberFollowsItsSourceAndAnyOtherIdIsEmptyAtOnce) {
  secrets->values()["trello_api_key"] = "k";
  secrets->values()["trello_token"] = "t";
  stand.enqueue("GET", "/1/members/me/cards",
                LoopbackResponse::json(200, R"([{"id":"c1","name":"Plan","board":{"name":"Team"},"list":{"name":"Doing"}}])"));
  restoreConnections();

  const AsyncValue<ImportableCards> calendar = graph().read(backlogSourceCardsProvider("google_calendar"));
  ASSERT_TRUE(calendar.hasValue()) << "no wait for an id that is no task source";
  EXPECT_TRUE(calendar.valueOrNull()->empty());

  EXPECT_EQ(settled(backlogSourceCardsProvider("trello")),
            (ImportableCards{{"c1", "trello", "Plan", std::nullopt, "Team \u00b7 Doing"}}));
  EXPECT_EQ(stand.requestsTo("GET", "/1/members/me/cards").size(), 1u);

  // A refused token is forgotten: Trello turns disconnected, leaves the sources and is not asked again.
  stand.enqueue("GET", "/1/members/me/cards", LoopbackResponse::json(401, "{}"));
  refresh();
  EXPECT_TRUE(settled(backlogSourceCardsProvider("trello")).empty());
  EXPECT_EQ(graph().read(trelloConnectionProvider).status, ConnectionStatus::disconnected);
  EXPECT_TRUE(graph().read(connectedTaskSourcesProvider).empty());
  EXPECT_EQ(stand.requestsTo("GET", "/1/members/me/cards").size(), 2u);
}

TEST_F(CardProvidersTest, TheEventsOfEveryCalendarAreJoinedInTimeOrder) {
  addGoogleAccount("ya29.a", "a@example.com");
  addGoogleAccount("ya29.b", "b@example.com");
  storeOutlookSignIn();
  answerGoogleCalendars();
  answerGoogleEvent("a@example.com", "a-nine", "09");
  answerGoogleEvent("b@example.com", "b-eight", "08");
  answerOutlookEvent("o-half-past-eight", "07:30:00");  // UTC
  restoreConnections();

  EXPECT_EQ(idsOf(eventsOf(day)), (std::vector<std::string>{"b-eight", "o-half-past-eight", "a-nine"}));
  EXPECT_EQ(stand.requestsTo("GET", "/v1.0/me/calendarView").size(), 1u);
}

TEST_F(CardProvidersTest, OneFailingCalendarLeavesTheOthersEventsAndIsLogged) {
  addGoogleAccount("ya29.a", "a@example.com");
  addGoogleAccount("ya29.b", "b@example.com");
  storeOutlookSignIn();
  answerGoogleCalendars();
  answerGoogleEvent("a@example.com", "a-nine", "09");
  stand.on("GET", "/calendar/v3/calendars/b@example.com/events",
           [](const LoopbackRequest&) { return LoopbackResponse::json(500, "{}"); });
  answerOutlookEvent("o-half-past-eight", "07:30:00");
  restoreConnections();

  EXPECT_EQ(idsOf(eventsOf(day)), (std::vector<std::string>{"o-half-past-eight", "a-nine"}));
  EXPECT_TRUE(logs.has("[Providers] Calendar events fetch failed | CalendarIntegrationException(api): "
                       "Google Calendar API error 500"));
}

TEST_F(CardProvidersTest, WhenEveryCalendarFailsTheEventsAreTheFirstFailureInStartOrder) {
  addGoogleAccount("ya29.a", "a@example.com");
  storeOutlookSignIn();
  stand.on("GET", kCalendarList, [](const LoopbackRequest&) { return LoopbackResponse::json(500, "{}"); });
  struct Case {
    const char* name;
    bool googleReachable;
    CalendarIntegrationErrorType want;
  };
  for (const Case& c : {Case{"no network at all", false, CalendarIntegrationErrorType::offline},
                        Case{"google answers 500, outlook unreachable", true, CalendarIntegrationErrorType::api}}) {
    SCOPED_TRACE(c.name);
    logs.lines.clear();
    useHost(c.googleReachable ? stand.baseUrl() : unreachableHost(), unreachableHost());
    restoreConnections();
    try {
      eventsOf(day);
      ADD_FAILURE() << "no events when every calendar failed";
    } catch (const CalendarIntegrationException& e) {
      EXPECT_EQ(e.type(), c.want);
    }
    EXPECT_EQ(logs.matching("[Providers] Calendar events fetch failed").size(), 2u) << "each failure logged";
  }
}

TEST_F(CardProvidersTest, ARevokedGoogleAccountIsNotAskedForEventsAgain) {
  addGoogleAccount("ya29.a", "a@example.com");
  addGoogleAccount("ya29.b", "b@example.com");
  stand.on("GET", kCalendarList, [](const LoopbackRequest& request) {
    if (request.header("Authorization") == "Bearer ya29.a") return LoopbackResponse::json(401, "{}");
    return LoopbackResponse::json(200, R"({"items":[{"id":"b@example.com","selected":true}]})");
  });
  stand.on("POST", "/token", [](const LoopbackRequest&) {
    return LoopbackResponse::json(400, R"({"error":"invalid_grant"})");  // only account a asks
  });
  answerGoogleEvent("b@example.com", "b-eight", "08");
  restoreConnections();

  EXPECT_EQ(idsOf(eventsOf(day)), std::vector<std::string>{"b-eight"});
  EXPECT_EQ(graph().read(googleAccountsProvider).accounts.size(), 1u) << "the list lost the account at once";
  EXPECT_EQ(stand.requestsTo("POST", "/token").size(), 1u);

  stand.clearRequests();
  refresh();
  eventsOf(day + std::chrono::hours(24));  // a day not in the cache, so every listed account is asked
  const auto asked = stand.requestsTo("GET", kCalendarList);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].header("Authorization"), "Bearer ya29.b");
  EXPECT_TRUE(stand.requestsTo("POST", "/token").empty());
}

TEST_F(CardProvidersTest, OneFailingGmailAccountLeavesTheOthersCards) {
  addGmailAccount("ya29.one", "one@example.com");
  addGmailAccount("ya29.two", "two@example.com");
  stand.on("GET", kGmailMessages, [](const LoopbackRequest& request) {
    if (request.header("Authorization") == "Bearer ya29.one") return LoopbackResponse::json(503, "{}");
    return LoopbackResponse::json(200, R"({"messages":[{"id":"m2"}]})");
  });
  stand.on("GET", std::string(kGmailMessages) + "/m2", [](const LoopbackRequest&) {
    return LoopbackResponse::json(200, R"({"id":"m2","payload":{"headers":[{"name":"Subject","value":"Lunch"}]}})");
  });
  restoreConnections();

  EXPECT_EQ(settled(gmailImportableCardsProvider),
            (ImportableCards{{"m2", "gmail", "Lunch", std::nullopt, std::nullopt}}));
  EXPECT_TRUE(logs.has("TaskImportException(api): Gmail API error 503"));
  EXPECT_EQ(graph().read(connectedTaskSourcesProvider), std::vector<std::string>{"gmail"});

  stand.on("GET", kGmailMessages, [](const LoopbackRequest&) { return LoopbackResponse::json(503, "{}"); });
  refresh();
  EXPECT_THROW(settled(gmailImportableCardsProvider), TaskImportException) << "every account failed";
}

TEST_F(CardProvidersTest, ARevokedGmailAccountLeavesTheListAndIsNotAskedAgain) {
  addGmailAccount("ya29.one", "one@example.com");
  addGmailAccount("ya29.two", "two@example.com");
  stand.on("GET", kGmailMessages, [](const LoopbackRequest& request) {
    if (request.header("Authorization") == "Bearer ya29.one") return LoopbackResponse::json(401, "{}");
    return LoopbackResponse::json(200, R"({"messages":[]})");
  });
  stand.on("POST", "/token", [](const LoopbackRequest&) {
    return LoopbackResponse::json(400, R"({"error":"invalid_grant"})");  // only account one asks
  });
  restoreConnections();

  EXPECT_TRUE(settled(gmailImportableCardsProvider).empty());
  EXPECT_EQ(graph().read(gmailAccountsProvider).size(), 1u) << "the list lost the account at once";

  stand.clearRequests();
  refresh();
  settled(gmailImportableCardsProvider);
  const auto asked = stand.requestsTo("GET", kGmailMessages);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].header("Authorization"), "Bearer ya29.two");
}

TEST_F(CardProvidersTest, EachImportedIdSetHoldsOnlyItsOwnSourcesItems) {
  DataPreferences::setCurrent(DataStoragePreference::offlineOnly);  // nothing to upload
  configure();
  using I = IntegrationId;
  const std::vector<std::pair<std::string, FutureProvider<ImportedCardIds>>> sources = {
      {"asana", importedCardIdsProvider(I::asana)},     {"github", importedCardIdsProvider(I::github)},
      {"jira", importedCardIdsProvider(I::jira)},       {"linear", importedCardIdsProvider(I::linear)},
      {"monday", importedCardIdsProvider(I::monday)},   {"notion", importedCardIdsProvider(I::notion)},
      {"slack", importedCardIdsProvider(I::slack)},     {"teams", importedCardIdsProvider(I::teams)},
      {"todoist", importedCardIdsProvider(I::todoist)}, {"gmail", importedCardIdsProvider(I::gmail)},
  };
  for (const auto& [source, ids] : sources)
    runUntilComplete(repository().upsert(models::Task{.id = source + "-task", .title = source, .status = "backlog",
                                                      .externalProvider = source, .externalEventId = source + "-1"}));
  for (const auto& [source, ids] : sources) EXPECT_EQ(settled(ids), ImportedCardIds{source + "-1"}) << source;
}

}  // namespace
}  // namespace tovra
