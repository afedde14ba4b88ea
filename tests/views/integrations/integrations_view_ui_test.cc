// The integrations screen over the app's providers, with the import services played by stand-ins: the
// grouping on screen, the token tiles and their dialogs, and the tour.
#include "app/views/integrations_view.h"

#include <gtest/gtest.h>

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/components/coach_mark_overlay.h"
#include "app/components/gtkmm_init.h"
#include "app/components/widget_disposal.h"
#include "app/components/theme_style.h"
#include "app/config/app_config.h"
#include "app/core/async/spawn.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/http/url.h"
#include "app/core/time/date_time.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/providers/core_providers.h"
#include "app/providers/integrations/apple_calendar_providers.h"
#include "app/providers/integrations/asana_providers.h"
#include "app/providers/integrations/github_dual_sync_target_notifier.h"
#include "app/providers/integrations/github_providers.h"
#include "app/providers/integrations/gmail_providers.h"
#include "app/providers/integrations/google_calendar_providers.h"
#include "app/providers/integrations/integration_endpoints_provider.h"
#include "app/providers/integrations/jira_providers.h"
#include "app/providers/integrations/linear_providers.h"
#include "app/providers/integrations/monday_providers.h"
#include "app/providers/integrations/notion_providers.h"
#include "app/providers/integrations/outlook_calendar_providers.h"
#include "app/providers/integrations/show_microsoft_integrations_provider.h"
#include "app/providers/integrations/slack_providers.h"
#include "app/providers/integrations/teams_providers.h"
#include "app/providers/integrations/todoist_providers.h"
#include "app/providers/integrations/trello_dual_sync_target_notifier.h"
#include "app/providers/integrations/trello_providers.h"
#include "app/providers/section_tour_notifier.h"
#include "app/providers/theme_state_notifier.h"
#include "app/services/integrations/pkce_pair.h"
#include "app/views/integrations/token_connect_tile.h"
#include "engine/binary_messenger.h"
#include "tests/components/widget_finder.h"
#include "tests/support/async_helpers.h"
#include "tests/support/fake_credential_store.h"
#include "tests/support/log_capture.h"
#include "tests/support/stand_in_server.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using testing::findByName;
using testing::pump;
using testing::settle;
using testing::StandInServer;

constexpr const char* kAsanaMe = "/api/1.0/users/me";
constexpr const char* kMicrosoftToken = "/common/oauth2/v2.0/token";

Task<void> recordAddress(std::vector<std::string>* opened, std::string address) {
  opened->push_back(std::move(address));
  co_return;
}

// The connection of K as restored from a stored credential, without a service behind it.
template <IntegrationId K, typename C>
Override storedConnection(const NotifierProvider<IntegrationConnectionNotifier<K, C>>& provider) {
  return provider.overrideWith([](Ref&) {
    ConnectionPort<C> port;
    port.connect = [](C) { return ready(true); };
    port.disconnect = [] { return ready(); };
    port.isConnected = [] { return ready(true); };
    port.accountLabel = [] { return ready(std::optional<std::string>()); };
    auto notifier = std::make_shared<IntegrationConnectionNotifier<K, C>>(std::move(port), [] {});
    spawn(notifier->restore(), "test");
    return notifier;
  });
}

AccountListPort oneAccount(std::string provider) {
  AccountListPort port;
  port.providerId = provider;
  port.listAccounts = [provider] {
    return std::vector<IntegrationAccount>{
        {.id = "a1", .provider = provider, .displayName = "ann@example.com", .connectedAt = DateTime::local(2026, 3, 1)}};
  };
  return port;
}

// Every integration of the catalogue connected.
std::vector<Override> everythingConnected() {
  return {storedConnection(appleCalendarConnectionProvider), storedConnection(outlookConnectionProvider),
          storedConnection(trelloConnectionProvider),        storedConnection(githubConnectionProvider),
          storedConnection(asanaConnectionProvider),         storedConnection(mondayConnectionProvider),
          storedConnection(jiraConnectionProvider),          storedConnection(linearConnectionProvider),
          storedConnection(todoistConnectionProvider),       storedConnection(notionConnectionProvider),
          storedConnection(slackConnectionProvider),         storedConnection(teamsConnectionProvider),
          googleAccountsProvider.overrideWith([](Ref&) {
            PrimaryAccountPort primary;
            primary.primaryDualSyncAccountId = [] { return std::optional<std::string>(); };
            return std::make_shared<GoogleAccountsNotifier>(oneAccount("google_calendar"), std::move(primary), [] {});
          }),
          gmailAccountsProvider.overrideWith(
              [](Ref&) { return std::make_shared<GmailAccountsNotifier>(oneAccount("gmail"), [] {}); }),
          // A connected GitHub or Trello tile reads its chosen sync target: none, without a sync service.
          trelloDualSyncTargetProvider.overrideWith(
              [](Ref&) { return std::make_shared<TrelloDualSyncTargetNotifier>(TrelloTargetPort{}, [] {}, std::nullopt); }),
          githubDualSyncTargetProvider.overrideWith(
              [](Ref&) { return std::make_shared<GithubDualSyncTargetNotifier>(nullptr, std::nullopt); })};
}

class IntegrationsViewTest : public ::testing::Test {
 protected:
  IntegrationsViewTest() {
    initGtkmm();
    config.microsoftClientId = "client-1";
    for (std::string* host : {&config.integrations["asana"].apiUrl, &config.integrations["monday"].apiUrl,
                              &config.integrations["linear"].apiUrl, &config.integrations["todoist"].apiUrl,
                              &config.integrations["notion"].apiUrl, &config.integrations["slack"].apiUrl,
                              &config.integrations["github"].apiUrl, &config.integrations["trello"].apiUrl,
                              &config.microsoftLoginUrl, &config.microsoftGraphUrl, &config.googleApisUrl,
                              &config.integrations["gmail"].apiUrl, &config.googleOAuthUrl,
                              &config.googleAccountsUrl})
      *host = server.baseUrl();
  }
  ~IntegrationsViewTest() override { closeScreen(); }
  void closeScreen() {
    window.reset();
    settle();
    pump();
    theme.reset();
    container.reset();
    settle();
  }

  IntegrationsView* show(bool microsoft = false, bool tourDone = true, std::vector<Override> overrides = {}) {
    overrides.push_back(engineMessengerProvider.overrideWithValue(messenger));
    overrides.push_back(sharedPreferencesProvider.overrideWithValue(preferences.get()));
    overrides.push_back(themePreferencesProvider.overrideWithValue(preferences.get()));
    overrides.push_back(credentialStoreProvider.overrideWithValue(std::shared_ptr<CredentialStore>(credentials)));
    overrides.push_back(integrationEndpointsProvider.overrideWithValue(IntegrationEndpoints(config)));
    overrides.push_back(showMicrosoftIntegrationsProvider.overrideWithValue(microsoft));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    theme = std::make_unique<ThemeStyle>();
    theme->follow(*container);
    if (tourDone) runUntilComplete(container->read(integrationsTourCompletedProvider.notifier()).completeTour());
    IntegrationTileContext context;
    context.container = container.get();
    context.openUrl = [this](std::string address) { return recordAddress(&opened, std::move(address)); };
    context.copyText = [this](std::string text) { copied.push_back(std::move(text)); };
    context.showToast = [this](std::string message) { toasts.push_back(std::move(message)); };
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(900, 900);
    auto* overlay = Gtk::make_managed<Gtk::Overlay>();
    auto* view = Gtk::make_managed<IntegrationsView>(std::move(context), hosts);
    overlay->add(*view);
    window->add(*overlay);
    testing::showAndWait(*window);
    arrive();
    return view;
  }
  void arrive() { testing::pumpUntilSettled(); }
  // A screen over a new container, e.g. for other endpoints; the old screen goes first.
  void showAgain() {
    closeScreen();
    show();
  }
  TokenConnectTile* tokenTile(const std::string& prefix) {
    return dynamic_cast<TokenConnectTile*>(findByName(*window, prefix + "-tile"));
  }
  // Finds in the tile's open dialog.
  template <class W = Gtk::Widget>
  W* inDialog(const std::string& prefix, const std::string& name) {
    TokenConnectTile* tile = tokenTile(prefix);
    if (!tile || !tile->dialog()) return nullptr;
    return dynamic_cast<W*>(findByName(*tile->dialog(), name));
  }
  void press(Gtk::Widget* widget, const std::string& what) {
    auto* button = dynamic_cast<Gtk::Button*>(widget);
    ASSERT_NE(button, nullptr) << what;
    button->clicked();
    arrive();
  }
  void pressOnTile(const std::string& name) { press(findByName(*window, name), name); }
  void pressInDialog(const std::string& prefix, const std::string& name) {
    press(inDialog(prefix, name), name);
  }
  void type(const std::string& prefix, const std::string& field, const std::string& text) {
    auto* entry = inDialog<Gtk::Entry>(prefix, field);
    ASSERT_NE(entry, nullptr) << field;
    entry->set_text(text);
  }
  bool shown(Gtk::Widget* widget) { return widget && widget->get_mapped(); }
  // The titles of the tour's steps, walked to its end with its Next button.
  std::vector<std::string> walkTour() {
    std::vector<std::string> titles;
    EXPECT_TRUE(testing::pumpUntil([&] { return findByName(*window, "tour-callout-title") != nullptr; }));
    for (int step = 0; step < 6; ++step) {
      auto* title = dynamic_cast<Gtk::Label*>(findByName(*window, "tour-callout-title"));
      if (!title) break;
      titles.push_back(title->get_text().raw());
      press(findByName(*window, "tour-callout-next"), "tour-callout-next");
      testing::pumpUntil([&] {
        auto* next = dynamic_cast<Gtk::Label*>(findByName(*window, "tour-callout-title"));
        return !next || next->get_text().raw() != titles.back();
      });
    }
    return titles;
  }
  bool failureShown(const std::string& prefix) { return shown(inDialog(prefix, prefix + "-connect-failure")); }
  std::string subtitle(const std::string& prefix) {
    auto* label = dynamic_cast<Gtk::Label*>(findByName(*window, prefix + "-subtitle"));
    return label ? label->get_text().raw() : "<none>";
  }
  // The section card a widget stands in ("" when none).
  std::string sectionOf(Gtk::Widget* widget) {
    for (Gtk::Widget* w = widget; w; w = w->get_parent()) {
      const std::string name = w->get_name().raw();
      if (name == "connected-integrations-section" || name == "available-integrations-section") return name;
    }
    return "";
  }
  // The names of the tiles in a section card, top to bottom.
  std::vector<std::string> tilesIn(const std::string& section) {
    std::vector<std::string> names;
    Gtk::Widget* card = findByName(*window, section);
    if (!card) return names;
    struct Walk {
      static void visit(GtkWidget* widget, gpointer data) {
        const std::string name = gtk_widget_get_name(widget);
        if (name.size() > 5 && name.compare(name.size() - 5, 5, "-tile") == 0)
          static_cast<std::vector<std::string>*>(data)->push_back(name.substr(0, name.size() - 5));
        else if (GTK_IS_CONTAINER(widget))
          gtk_container_forall(GTK_CONTAINER(widget), &Walk::visit, data);
      }
    };
    Walk::visit(GTK_WIDGET(card->gobj()), &names);
    return names;
  }

  VirtualScheduler clock{DateTime::utc(2026, 3, 5, 9).microsecondsSinceEpoch()};
  ScopedScheduler scoped{clock};
  testing::LogCapture log;
  testing::TempDir dir;
  std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(dir / "preferences.json");
  std::shared_ptr<testing::FakeCredentialStore> credentials = std::make_shared<testing::FakeCredentialStore>();
  std::shared_ptr<BinaryMessenger> messenger = std::make_shared<BinaryMessenger>();
  StandInServer server;
  AppConfig config = AppConfig::builtIn();
  TokenPageHosts hosts;
  std::vector<std::string> opened;
  std::vector<std::string> copied;
  std::vector<std::string> toasts;
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<ThemeStyle> theme;
  std::unique_ptr<Gtk::Window> window;
};

TEST_F(IntegrationsViewTest, NothingConnectedShowsTheEmptyStateThenEveryTileAvailableInOrderAndThePlaceholderLast) {
  show();
  EXPECT_TRUE(shown(findByName(*window, "integrations-empty-state")));
  EXPECT_EQ(findByName(*window, "connected-integrations-section"), nullptr);
  EXPECT_EQ(tilesIn("available-integrations-section"),
            (std::vector<std::string>{"google-calendar", "apple-calendar", "trello", "github", "asana", "monday",
                                      "jira", "linear", "todoist", "notion", "slack", "gmail"}));
  Gtk::Widget* available = findByName(*window, "available-integrations-section");
  Gtk::Widget* placeholder = findByName(*window, "more-integrations-placeholder");
  ASSERT_TRUE(shown(available) && shown(placeholder));
  int x = 0, availableBottom = 0, placeholderTop = 0;
  available->translate_coordinates(*window, 0, available->get_allocated_height(), x, availableBottom);
  placeholder->translate_coordinates(*window, 0, 0, x, placeholderTop);
  EXPECT_GT(placeholderTop, availableBottom) << "the placeholder ends the list";
}

TEST_F(IntegrationsViewTest, ATokenArrivesTrimmedAndTheTileMovesUpConnectedUnderItsName) {
  show();
  server.enqueue("GET", kAsanaMe, LoopbackResponse::json(200, R"({"data":{"gid":"u1","name":"Ann Lee"}})"));
  pressOnTile("asana-connect");
  ASSERT_NE(tokenTile("asana")->dialog(), nullptr);
  auto* field = inDialog<Gtk::Entry>("asana", "asana-token-field");
  ASSERT_NE(field, nullptr);
  EXPECT_FALSE(field->get_visibility()) << "the token is masked";
  type("asana", "asana-token-field", "  pat-1  ");
  pressInDialog("asana", "asana-dialog-connect");

  ASSERT_EQ(server.requestsTo("GET", kAsanaMe).size(), 1u);
  EXPECT_EQ(server.requestsTo("GET", kAsanaMe)[0].header("Authorization"), "Bearer pat-1");
  EXPECT_EQ(credentials->values()["asana_token"], "pat-1");
  EXPECT_EQ(tokenTile("asana")->dialog(), nullptr) << "a success closes the dialog";
  EXPECT_EQ(subtitle("asana"), "Connected as Ann Lee");
  EXPECT_TRUE(shown(findByName(*window, "asana-disconnect")));
  EXPECT_EQ(sectionOf(tokenTile("asana")), "connected-integrations-section");
  EXPECT_EQ(findByName(*window, "integrations-empty-state"), nullptr);
  EXPECT_TRUE(toasts.empty());
  EXPECT_TRUE(log.matching("pat-1").empty()) << "the token is never logged";
}

TEST_F(IntegrationsViewTest, AFailureStaysInTheOpenDialogUntilItClosesAndANewOpeningIsClean) {
  show();
  pressOnTile("asana-connect");
  pressInDialog("asana", "asana-dialog-connect");  // empty: asked for, not sent
  ASSERT_NE(tokenTile("asana")->dialog(), nullptr) << "the dialog stays open";
  EXPECT_TRUE(failureShown("asana"));

  // A further attempt keeps the text while it runs and after it fails too.
  server.enqueue("GET", kAsanaMe, LoopbackResponse::json(401, "{}"));
  type("asana", "asana-token-field", "pat-bad");
  pressInDialog("asana", "asana-dialog-connect");
  EXPECT_TRUE(failureShown("asana"));
  EXPECT_EQ(inDialog<Gtk::Entry>("asana", "asana-token-field")->get_text(), "pat-bad") << "kept for correction";
  EXPECT_TRUE(shown(findByName(*window, "asana-connect")));
  EXPECT_EQ(sectionOf(tokenTile("asana")), "available-integrations-section");

  pressInDialog("asana", "asana-dialog-cancel");
  EXPECT_EQ(tokenTile("asana")->dialog(), nullptr);
  pressOnTile("asana-connect");
  EXPECT_FALSE(failureShown("asana"));
  EXPECT_EQ(inDialog<Gtk::Entry>("asana", "asana-token-field")->get_text(), "");
  EXPECT_TRUE(toasts.empty()) << "a pasted credential never toasts";
  EXPECT_TRUE(log.matching("pat-bad").empty());
}

TEST_F(IntegrationsViewTest, ADialogClosedDuringAnAttemptIsLeftAloneWhileTheAttemptStillConnects) {
  show();
  server.enqueue("GET", kAsanaMe, LoopbackResponse::json(200, R"({"data":{"gid":"u1","name":"Ann Lee"}})"));
  pressOnTile("asana-connect");
  type("asana", "asana-token-field", "pat-1");
  // Connect, then Cancel before the service has answered.
  inDialog<Gtk::Button>("asana", "asana-dialog-connect")->clicked();
  inDialog<Gtk::Button>("asana", "asana-dialog-cancel")->clicked();
  arrive();
  EXPECT_EQ(tokenTile("asana")->dialog(), nullptr);
  EXPECT_EQ(subtitle("asana"), "Connected as Ann Lee");
  EXPECT_EQ(sectionOf(tokenTile("asana")), "connected-integrations-section");
  EXPECT_TRUE(toasts.empty());
}

TEST_F(IntegrationsViewTest, AnAttemptOutlivesTheScreenItWasStartedOn) {
  show();
  server.enqueue("POST", "/graphql", LoopbackResponse::json(200, R"({"data":{"viewer":{"id":"u1","name":"Ann Lee"}}})"));
  pressOnTile("linear-connect");
  type("linear", "linear-token-field", "lin-1");
  inDialog<Gtk::Button>("linear", "linear-dialog-connect")->clicked();
  window.reset();  // the screen goes, tile and dialog with it
  arrive();
  EXPECT_EQ(container->read(linearConnectionProvider).status, ConnectionStatus::connected);
}

// The view holds its tiles across regroups; when it goes, every tile must go with it, the one
// regrouped out of its place as well as those shown.
TEST_F(IntegrationsViewTest, LeavingTheScreenEndsEveryTileItHeld) {
  IntegrationsView* view = show();
  server.enqueue("GET", kAsanaMe, LoopbackResponse::json(200, R"({"data":{"gid":"u1","name":"Ann Lee"}})"));
  pressOnTile("asana-connect");
  type("asana", "asana-token-field", "tok-1");
  pressInDialog("asana", "asana-dialog-connect");
  ASSERT_EQ(sectionOf(tokenTile("asana")), "connected-integrations-section");
  std::vector<std::string> names = tilesIn("connected-integrations-section");
  for (const std::string& name : tilesIn("available-integrations-section")) names.push_back(name);
  ASSERT_GT(names.size(), 2u);
  auto alive = std::make_shared<int>(0);
  for (const std::string& name : names) {
    Gtk::Widget* tile = findByName(*window, name + "-tile");
    ASSERT_NE(tile, nullptr) << name;
    ++*alive;
    g_object_weak_ref(G_OBJECT(tile->gobj()), [](gpointer count, GObject*) { --*static_cast<int*>(count); }, alive.get());
  }
  destroyWidget(*view);
  arrive();
  EXPECT_EQ(*alive, 0) << "of " << names.size() << " tiles";
}

TEST_F(IntegrationsViewTest, ConnectedWithoutANameShowsThePlainSubtitleAndDisconnectActsAtOnce) {
  show();
  server.enqueue("GET", kAsanaMe, LoopbackResponse::json(200, R"({"data":{"gid":"u1"}})"));
  pressOnTile("asana-connect");
  type("asana", "asana-token-field", "pat-1");
  pressInDialog("asana", "asana-dialog-connect");
  EXPECT_EQ(subtitle("asana"), "Import your assigned tasks into the backlog");
  EXPECT_TRUE(shown(findByName(*window, "asana-disconnect")));

  pressOnTile("asana-disconnect");
  EXPECT_TRUE(shown(findByName(*window, "asana-connect")));
  EXPECT_EQ(credentials->values().count("asana_token"), 0u);
  EXPECT_EQ(sectionOf(tokenTile("asana")), "available-integrations-section");
  EXPECT_TRUE(shown(findByName(*window, "integrations-empty-state")));
}

TEST_F(IntegrationsViewTest, JirasFieldsGoAsEmailSiteAndTokenAndTheLinkOpensTheTokenPageOfTheGivenHost) {
  hosts.overrides[IntegrationId::jira] = "https://accounts.example.test/";
  show();
  server.enqueue("GET", "/rest/api/3/myself", LoopbackResponse::json(200, R"({"displayName":"Ann Lee"})"));
  pressOnTile("jira-connect");
  pressInDialog("jira", "jira-get-token-link");
  EXPECT_EQ(opened, (std::vector<std::string>{"https://accounts.example.test/manage-profile/security/api-tokens"}));
  EXPECT_NE(tokenTile("jira")->dialog(), nullptr) << "the link leaves the dialog open";
  EXPECT_TRUE(inDialog<Gtk::Entry>("jira", "jira-site-field")->get_visibility());
  EXPECT_TRUE(inDialog<Gtk::Entry>("jira", "jira-email-field")->get_visibility());
  EXPECT_FALSE(inDialog<Gtk::Entry>("jira", "jira-token-field")->get_visibility());
  type("jira", "jira-site-field", " " + server.baseUrl() + " ");
  type("jira", "jira-email-field", " ann@example.com");
  type("jira", "jira-token-field", "atl-1 ");
  pressInDialog("jira", "jira-dialog-connect");

  const auto sent = server.requestsTo("GET", "/rest/api/3/myself");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Authorization"), "Basic YW5uQGV4YW1wbGUuY29tOmF0bC0x");  // ann@example.com:atl-1
  EXPECT_EQ(tokenTile("jira")->dialog(), nullptr);
  EXPECT_EQ(subtitle("jira"), "Connected as Ann Lee");
  EXPECT_TRUE(log.matching("atl-1").empty());
}

// Jira's three fields each keep a label while they have the focus, and an empty one is asked for by
// name instead of being sent off to be refused as a wrong site, e-mail or token.
TEST_F(IntegrationsViewTest, JirasDialogLabelsItsFieldsAndAsksForAnEmptyOneByName) {
  show();
  pressOnTile("jira-connect");
  for (const char* field : {"jira-site-field", "jira-email-field", "jira-token-field"})
    EXPECT_TRUE(shown(inDialog("jira", std::string(field) + "-label"))) << field;
  struct Case {
    std::string site;
    std::string email;
    std::string token;
    std::string asked;
    const char* focused;
  };
  const Case cases[] = {
      {"", "", "", "Site URL (e.g. https://your-domain.atlassian.net)", "jira-site-field"},
      {server.baseUrl(), " ", "atl-1", "Account email", "jira-email-field"},
      {server.baseUrl(), "ann@example.com", "", "API Token", "jira-token-field"},
  };
  for (const Case& c : cases) {
    type("jira", "jira-site-field", c.site);
    type("jira", "jira-email-field", c.email);
    type("jira", "jira-token-field", c.token);
    pressInDialog("jira", "jira-dialog-connect");
    ASSERT_NE(tokenTile("jira")->dialog(), nullptr) << c.asked;
    EXPECT_TRUE(failureShown("jira")) << c.asked;
    EXPECT_EQ(inDialog<Gtk::Label>("jira", "jira-connect-failure")->get_text(), "Please fill in: " + c.asked);
    EXPECT_EQ(tokenTile("jira")->dialog()->get_focus(), inDialog("jira", c.focused)) << c.asked;
  }
  EXPECT_TRUE(server.requests().empty()) << "nothing was sent";
}

// A token dialog names what went wrong: an empty token is asked for by name and never sent, a host that
// cannot be reached says so, and only a token the service refused asks to check it.
TEST_F(IntegrationsViewTest, ATokenDialogNamesTheCauseOfAFailedConnect) {
  struct Check {
    const char* method;
    const char* path;
  };
  const std::map<std::string, Check> checkOf = {
      {"asana", {"GET", kAsanaMe}},      {"monday", {"POST", "/v2"}},       {"linear", {"POST", "/graphql"}},
      {"todoist", {"POST", "/sync/v9/sync"}}, {"notion", {"GET", "/v1/users/me"}}, {"slack", {"POST", "/api/auth.test"}},
  };
  enum class Failure { emptyToken, unreachableHost, refusedToken };
  struct Case {
    std::string integration;
    Failure failure;
    std::string message;
  };
  const Case cases[] = {
      {"asana", Failure::emptyToken, "Please fill in: Personal Access Token"},
      {"monday", Failure::emptyToken, "Please fill in: API Token"},
      {"linear", Failure::emptyToken, "Please fill in: Personal API Key"},
      {"todoist", Failure::emptyToken, "Please fill in: API Token"},
      {"notion", Failure::emptyToken, "Please fill in: Internal Integration Secret"},
      {"slack", Failure::emptyToken, "Please fill in: User OAuth Token"},
      {"asana", Failure::unreachableHost, "Could not reach Asana. Check your internet connection and try again."},
      {"monday", Failure::unreachableHost, "Could not reach monday.com. Check your internet connection and try again."},
      {"linear", Failure::unreachableHost, "Could not reach Linear. Check your internet connection and try again."},
      {"todoist", Failure::unreachableHost, "Could not reach Todoist. Check your internet connection and try again."},
      {"notion", Failure::unreachableHost, "Could not reach Notion. Check your internet connection and try again."},
      {"slack", Failure::unreachableHost, "Could not reach Slack. Check your internet connection and try again."},
      {"asana", Failure::refusedToken, "Could not connect Asana. Check your token and try again."},
      {"monday", Failure::refusedToken, "Could not connect monday.com. Check your token and try again."},
      {"linear", Failure::refusedToken, "Could not connect Linear. Check your API key and try again."},
      {"todoist", Failure::refusedToken, "Could not connect Todoist. Check your token and try again."},
      {"notion", Failure::refusedToken, "Could not connect Notion. Check your integration secret and try again."},
      {"slack", Failure::refusedToken, "Could not connect Slack. Check your token and try again."},
  };
  std::string nothingListens;
  {
    StandInServer gone;
    nothingListens = gone.baseUrl();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.integration + ": " + c.message);
    const std::string& p = c.integration;
    const Check check = checkOf.at(p);
    config.integrations[p].apiUrl = c.failure == Failure::unreachableHost ? nothingListens : server.baseUrl();
    showAgain();
    server.clearRequests();
    if (c.failure == Failure::refusedToken) server.enqueue(check.method, check.path, LoopbackResponse::json(401, "{}"));
    pressOnTile(p + "-connect");
    type(p, p + "-token-field", c.failure == Failure::emptyToken ? "  " : "tok-1");
    pressInDialog(p, p + "-dialog-connect");
    ASSERT_NE(tokenTile(p)->dialog(), nullptr);
    EXPECT_TRUE(failureShown(p));
    EXPECT_EQ(inDialog<Gtk::Label>(p, p + "-connect-failure")->get_text().raw(), c.message);
    EXPECT_EQ(server.requests().size(), c.failure == Failure::refusedToken ? 1u : 0u);
    EXPECT_TRUE(shown(findByName(*window, p + "-connect")));
  }
  EXPECT_TRUE(log.matching("tok-1").empty());
}

TEST_F(IntegrationsViewTest, OnlyTheCodeOfTheLastMicrosoftSignInConnectsAndNoneBeforeAnySignIn) {
  show(/*microsoft=*/true);
  EXPECT_EQ(sectionOf(tokenTile("teams")), "available-integrations-section");
  // The identity platform: a code redeems only with the verifier of the sign-in that issued it.
  std::map<std::string, std::string> challengeOfCode;
  server.on("POST", kMicrosoftToken, [&challengeOfCode](const LoopbackRequest& request) {
    std::map<std::string, std::string> form;
    for (const auto& [key, value] : parseQuery(request.body)) form[key] = value;
    const auto challenge = challengeOfCode.find(form["code"]);
    if (challenge == challengeOfCode.end() || PkcePair::codeChallengeFor(form["code_verifier"]) != challenge->second)
      return LoopbackResponse::json(400, R"({"error":"invalid_grant"})");
    return LoopbackResponse::json(200, R"({"access_token":"eyJ0.a","refresh_token":"r-1","expires_in":3600})");
  });
  server.on("GET", "/v1.0/me", [](const LoopbackRequest&) {
    return LoopbackResponse::json(200, R"({"displayName":"Ann Lee"})");
  });

  pressOnTile("teams-connect");
  auto* code = inDialog<Gtk::Entry>("teams", "teams-code-field");
  ASSERT_NE(code, nullptr);
  EXPECT_TRUE(code->get_visibility()) << "a code is shown as typed";
  type("teams", "teams-code-field", "code-0");
  pressInDialog("teams", "teams-dialog-connect");
  EXPECT_TRUE(failureShown("teams")) << "no sign-in was prepared";

  pressInDialog("teams", "teams-get-code-link");
  pressInDialog("teams", "teams-get-code-link");
  ASSERT_EQ(opened.size(), 2u) << "every press prepares a new sign-in";
  for (std::size_t i = 0; i < opened.size(); ++i) {
    const std::string query = opened[i].substr(opened[i].find('?') + 1);
    for (const auto& [key, value] : parseQuery(query))
      if (key == "code_challenge") challengeOfCode["code-" + std::to_string(i + 1)] = value;
  }
  ASSERT_EQ(challengeOfCode.size(), 2u);
  EXPECT_NE(challengeOfCode["code-1"], challengeOfCode["code-2"]);

  type("teams", "teams-code-field", "code-1");
  pressInDialog("teams", "teams-dialog-connect");
  EXPECT_NE(tokenTile("teams")->dialog(), nullptr);
  EXPECT_EQ(sectionOf(tokenTile("teams")), "available-integrations-section");

  type("teams", "teams-code-field", " code-2 ");
  pressInDialog("teams", "teams-dialog-connect");
  EXPECT_EQ(tokenTile("teams")->dialog(), nullptr);
  EXPECT_EQ(subtitle("teams"), "Connected as Ann Lee");
  EXPECT_EQ(sectionOf(tokenTile("teams")), "connected-integrations-section");
  EXPECT_TRUE(toasts.empty());
  for (const char* secret : {"code-1", "code-2", "code_challenge", "eyJ0.a"})
    EXPECT_TRUE(log.matching(secret).empty()) << secret << " was logged";
}

TEST_F(IntegrationsViewTest, WithoutTheMicrosoftSwitchNeitherOutlookNorTeamsIsAnywhere) {
  show(/*microsoft=*/false);
  EXPECT_EQ(findByName(*window, "teams-tile"), nullptr);
  EXPECT_EQ(findByName(*window, "outlook-calendar-tile"), nullptr);
}

TEST_F(IntegrationsViewTest, EverythingConnectedLeavesNoAvailableSectionAndTheTourSkipsItsStep) {
  show(/*microsoft=*/true, /*tourDone=*/false, everythingConnected());
  EXPECT_EQ(tilesIn("connected-integrations-section").size(), 14u);
  EXPECT_FALSE(shown(findByName(*window, "available-integrations-section")));
  EXPECT_FALSE(shown(findByName(*window, "integrations-empty-state")));
  EXPECT_TRUE(shown(findByName(*window, "more-integrations-placeholder")));
  EXPECT_EQ(walkTour(), (std::vector<std::string>{"Connect your tools", "Your connected tools live here",
                                                  "Tap Connect to get started"}));
  EXPECT_TRUE(container->read(integrationsTourCompletedProvider)) << "finishing sets the flag";
}

TEST_F(IntegrationsViewTest, TheTourWalksItsFourStepsWhenBothSectionsAreShown) {
  show(/*microsoft=*/false, /*tourDone=*/false);
  EXPECT_EQ(walkTour(), (std::vector<std::string>{"Connect your tools", "Your connected tools live here",
                                                  "Browse what you can connect", "Tap Connect to get started"}));
}

// The list of what can be connected is higher than the page. The tour scrolled its top to the page's
// top, which left the step's callout, meant above it, no room but over the list it points at.
TEST_F(IntegrationsViewTest, EveryTourStepsCalloutKeepsOffTheHoleItPointsAt) {
  IntegrationsView* view = show(/*microsoft=*/false, /*tourDone=*/false);
  ASSERT_TRUE(testing::pumpUntil([&] { return view->tour() != nullptr; }));
  auto overlay = window->get_child();
  auto rectOf = [&](Gtk::Widget& w) {
    int x = 0, y = 0;
    w.translate_coordinates(*overlay, 0, 0, x, y);
    return TourRect{double(x), double(y), double(w.get_allocated_width()), double(w.get_allocated_height())};
  };
  // The hole as far as it is on screen.
  auto visible = [&](TourRect r) {
    const double bottom = std::min(r.bottom(), double(overlay->get_allocated_height()));
    r.y = std::max(r.y, 0.0);
    r.height = std::max(0.0, bottom - r.y);
    return r;
  };
  auto apart = [](const TourRect& a, const TourRect& b) {
    return a.right() <= b.x || b.right() <= a.x || a.bottom() <= b.y || b.bottom() <= a.y;
  };
  for (const char* id : {"header", "connected_section", "available_section", "connect_example"}) {
    auto tour = view->tour();
    ASSERT_NE(tour, nullptr) << id;
    ASSERT_EQ(tour->currentIdentifier(), id);
    TourRect hole, callout;
    // Scrolled, laid out and placed.
    const bool placed = testing::pumpUntil([&] {
      Gtk::Widget* c = findByName(*window, "tour-callout");
      if (!c || c->get_allocated_height() <= 1 || !tour->currentHole(hole)) return false;
      callout = rectOf(*c);
      return apart(callout, visible(hole));
    });
    EXPECT_TRUE(placed) << id << ": hole " << hole.y << ".." << hole.bottom() << ", callout " << callout.y << ".."
                        << callout.bottom();
    press(findByName(*window, "tour-callout-next"), "tour-callout-next");
    testing::pumpUntil([&] { return !view->tour() || view->tour()->currentIdentifier() != id; });
  }
  EXPECT_EQ(view->tour(), nullptr);
}

TEST_F(IntegrationsViewTest, TheFirstVisitShowsTheTourAndSkippingItKeepsItAway) {
  show(/*microsoft=*/false, /*tourDone=*/false);
  ASSERT_TRUE(testing::pumpUntil([&] { return findByName(*window, "tour-skip") != nullptr; }));
  press(findByName(*window, "tour-skip"), "tour-skip");
  EXPECT_TRUE(container->read(integrationsTourCompletedProvider));
  EXPECT_TRUE(preferences->getBool("has_completed_tour_integrations").value_or(false));

  window.reset();
  settle();
  show(/*microsoft=*/false, /*tourDone=*/false);
  pump();
  EXPECT_EQ(findByName(*window, "tour-skip"), nullptr);
}

}  // namespace
}  // namespace tovra
