// The five sign-in tiles and their dialogs in a real window: the Google accounts dialog's two-way switch,
// removal and pending sign-ins; GitHub's device-code dialog against a stand-in GitHub; Trello's browser
// failure and sync-target dialog against a stand-in Trello; the Apple tile's spinner and toast. The
// browser, the clipboard and the toast are recorded; the notifiers are the app's own over recorded stores.
#include <gtest/gtest.h>

#include <glib/gi18n.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>
#include <gtkmm/window.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/components/gtkmm_init.h"
#include "app/core/async/completer.h"
#include "app/core/async/delay.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/http/http_client.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/platform/state/provider_container.h"
#include "app/platform/channels/method_call.h"
#include "app/providers/integrations/apple_calendar_providers.h"
#include "app/providers/integrations/github_dual_sync_target_notifier.h"
#include "app/providers/integrations/github_providers.h"
#include "app/providers/integrations/gmail_providers.h"
#include "app/providers/integrations/google_calendar_providers.h"
#include "app/providers/integrations/trello_dual_sync_target_notifier.h"
#include "app/providers/integrations/trello_providers.h"
#include "app/services/integrations/github_device_auth.h"
#include "app/services/integrations/trello_oauth_loopback.h"
#include "app/views/integrations/apple_calendar_tile.h"
#include "app/views/integrations/github_tile.h"
#include "app/views/integrations/gmail_tile.h"
#include "app/views/integrations/google_calendar_tile.h"
#include "app/views/integrations/trello_tile.h"
#include "tests/components/widget_finder.h"
#include "tests/support/async_helpers.h"
#include "tests/support/fake_credential_store.h"
#include "tests/support/stand_in_server.h"
#include "tests/views/integrations/recording_browser.h"

namespace tovra {
namespace {

using testing::findByName;
using testing::pump;
using testing::settle;

constexpr const char* kDeviceAnswer =
    R"({"device_code":"dev-secret-1","user_code":"WDJB-MJHT","verification_uri":"https://github.example.invalid/login/device","interval":5,"expires_in":900})";

IntegrationAccount account(const std::string& id, const std::string& email) {
  IntegrationAccount a;
  a.id = id;
  a.provider = "google_calendar";
  a.displayName = email;
  return a;
}

// The Google account store as the notifier sees it; each started sign-in waits for the test.
struct RecordedAccounts {
  std::vector<IntegrationAccount> accounts;
  std::optional<std::string> twoWay;
  std::deque<Completer<std::optional<IntegrationAccount>>> pending;
  int cancels = 0;

  void finish(std::optional<IntegrationAccount> added) {
    if (added) accounts.push_back(*added);
    pending.front().complete(std::move(added));
    pending.pop_front();
  }
};

class SignInTilesTest : public ::testing::Test {
 protected:
  SignInTilesTest() {
    initGtkmm();
    std::filesystem::create_directories(dir);
    preferences = PreferencesStore::open(dir / "prefs.json");
    server.on("POST", "/login/device/code", [](const LoopbackRequest&) { return LoopbackResponse::json(200, kDeviceAnswer); });
    server.on("POST", "/login/oauth/access_token", [this](const LoopbackRequest&) {
      ++githubPolls;
      return LoopbackResponse::json(200, R"({"error":"authorization_pending"})");
    });
    credentials->values()["trello_api_key"] = "0123456789abcdef0123456789abcdef";
    credentials->values()["trello_token"] = "trello-secret";
    container = std::make_unique<ProviderContainer>(overrides());
    context = IntegrationTileContext{container.get(), browser.launcher(),
                                     [this](std::string text) { clipboard.push_back(std::move(text)); },
                                     [this](std::string message) { toasts.push_back(std::move(message)); }};
  }
  ~SignInTilesTest() override {
    window.reset();
    settle();
    pump();
    container.reset();
    std::filesystem::remove_all(dir);
  }

  // An account notifier's port over `store`.
  static AccountListPort accountPort(std::string providerId, RecordedAccounts& store) {
    RecordedAccounts* accounts = &store;
    return AccountListPort{std::move(providerId), [accounts] { return accounts->accounts; },
                           [accounts]() -> Task<AccountConnectionAttempt> {
                             Completer<std::optional<IntegrationAccount>> result;
                             accounts->pending.push_back(result);
                             AccountConnectionAttempt attempt;
                             attempt.authorizationUrl = "https://accounts.example.invalid/auth?state=s";
                             attempt.result = [result]() -> Task<std::optional<IntegrationAccount>> {
                               Completer<std::optional<IntegrationAccount>> mine = result;
                               co_return co_await mine.future();
                             };
                             attempt.cancel = [accounts]() -> Task<void> {
                               ++accounts->cancels;
                               co_return;
                             };
                             co_return attempt;
                           },
                           [accounts](std::string id) -> Task<void> {
                             std::erase_if(accounts->accounts, [&](const IntegrationAccount& a) { return a.id == id; });
                             if (accounts->twoWay == id) accounts->twoWay.reset();
                             co_return;
                           }};
  }

  std::vector<Override> overrides() {
    std::vector<Override> out;
    out.push_back(googleAccountsProvider.overrideWith([this](Ref&) {
      AccountListPort port = accountPort("google_calendar", google);
      PrimaryAccountPort primary{[this] { return google.twoWay; },
                                 [this](std::string id) -> Task<void> {
                                   google.twoWay = id;
                                   co_return;
                                 },
                                 [this]() -> Task<void> {
                                   google.twoWay.reset();
                                   co_return;
                                 }};
      return std::make_shared<GoogleAccountsNotifier>(std::move(port), std::move(primary), [] {});
    }));
    out.push_back(gmailAccountsProvider.overrideWith([this](Ref&) {
      return std::make_shared<GmailAccountsNotifier>(accountPort("gmail", gmail), [] {});
    }));
    out.push_back(githubConnectionProvider.overrideWith([this](Ref&) {
      ConnectionPort<std::string> port{[this](std::string token) -> Task<bool> {
                                         githubTokens.push_back(token);
                                         co_return true;
                                       },
                                       []() -> Task<void> { co_return; }, []() -> Task<bool> { co_return false; },
                                       []() -> Task<std::optional<std::string>> { co_return "octocat"; }};
      return std::make_shared<GithubConnectionNotifier>(std::move(port), [] {});
    }));
    out.push_back(githubDeviceAuthProvider.overrideWithValue(
        std::make_shared<GithubDeviceAuth>(githubClientId, server.baseUrl(), http)));
    out.push_back(githubDualSyncTargetProvider.overrideWith([](Ref&) {
      return std::make_shared<GithubDualSyncTargetNotifier>([](std::string) -> Task<void> { co_return; }, std::nullopt);
    }));
    out.push_back(trelloConnectionProvider.overrideWith([](Ref&) {
      ConnectionPort<std::string> port{[](std::string) -> Task<bool> { co_return true; }, []() -> Task<void> { co_return; },
                                       []() -> Task<bool> { co_return false; },
                                       []() -> Task<std::optional<std::string>> { co_return std::nullopt; }};
      return std::make_shared<TrelloConnectionNotifier>(std::move(port), [] {});
    }));
    out.push_back(trelloOAuthLoopbackProvider.overrideWithValue(std::make_shared<TrelloOAuthLoopback>(
        trelloAppKey, "https://trello.example.invalid", std::vector<int>{trelloPort})));
    out.push_back(trelloSyncServiceProvider.overrideWithValue(std::make_shared<TrelloSyncService>(
        TaskSyncServiceBase::Dependencies{nullptr, preferences.get(), [] { return std::optional<std::string>("u1"); }},
        credentials, trello.baseUrl())));
    out.push_back(trelloDualSyncTargetProvider.overrideWith([](Ref& ref) {
      std::shared_ptr<TrelloSyncService> service = ref.watch(trelloSyncServiceProvider);
      TrelloTargetPort port{[service](std::string board, std::optional<std::string> list) {
                              return service->setDualSyncBoard(std::move(board), std::move(list));
                            },
                            []() -> Task<void> { co_return; }};
      return std::make_shared<TrelloDualSyncTargetNotifier>(std::move(port), [] {}, std::nullopt);
    }));
    out.push_back(appleCalendarConnectionProvider.overrideWith([this](Ref&) {
      ConnectionPort<NoCredential> port{[this](NoCredential) -> Task<bool> {
                                          co_await delay(std::chrono::seconds(1));
                                          if (appleFailure) std::rethrow_exception(appleFailure);
                                          co_return false;
                                        },
                                        []() -> Task<void> { co_return; }, []() -> Task<bool> { co_return false; },
                                        []() -> Task<std::optional<std::string>> { co_return std::nullopt; }};
      return std::make_shared<CalendarConnectionNotifier>(std::move(port), [] {});
    }));
    return out;
  }

  void show(std::initializer_list<IntegrationTileFactory> tiles) {
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(720, 520);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    for (const auto& make : tiles) column->pack_start(*make(context), Gtk::PACK_SHRINK);
    window->add(*column);
    testing::showAndWait(*window);
    arrive();
  }
  void arrive() { testing::pumpUntilSettled(); }
  // The visible dialog window of that name, if any.
  static Gtk::Window* dialog(const std::string& name) {
    for (Gtk::Window* w : Gtk::Window::list_toplevels())
      if (w->get_name() == name && w->get_visible()) return w;
    return nullptr;
  }
  template <class W = Gtk::Widget>
  static W* in(Gtk::Widget* root, const std::string& name) {
    return root ? dynamic_cast<W*>(findByName(*root, name)) : nullptr;
  }
  template <class W = Gtk::Widget>
  W* named(const std::string& name) {
    return in<W>(window.get(), name);
  }
  void click(Gtk::Widget* root, const std::string& name) {
    auto* button = in<Gtk::Button>(root, name);
    ASSERT_NE(button, nullptr) << name;
    button->clicked();
    arrive();
  }
  // A Cancel or Close with the toolkit's own localised label, not an English literal.
  static void expectToolkitLabel(Gtk::Widget* root, const std::string& name, const char* toolkitText) {
    auto* button = in<Gtk::Button>(root, name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(std::string(button->get_label()), g_dgettext("gtk30", toolkitText)) << name;
    EXPECT_TRUE(button->get_use_underline()) << name;
  }
  static std::string text(Gtk::Widget* root, const std::string& name) {
    auto* label = in<Gtk::Label>(root, name);
    return label ? std::string(label->get_text()) : "<none: " + name + ">";
  }

  static int freePort() {
    LoopbackServer::Options options;
    return LoopbackServer(options).port();
  }

  VirtualScheduler scheduler;
  ScopedScheduler scoped{scheduler};
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("sign-in-tiles-" + std::to_string(::getpid()));
  std::unique_ptr<PreferencesStore> preferences;
  std::shared_ptr<testing::FakeCredentialStore> credentials = std::make_shared<testing::FakeCredentialStore>();
  testing::StandInServer server;  // GitHub's sign-in host
  testing::StandInServer trello;  // Trello's API host
  std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
  int trelloPort = freePort();
  std::string trelloAppKey = "0123456789abcdef0123456789abcdef";
  std::string githubClientId = "Iv1.0123456789abcd";
  std::exception_ptr appleFailure;  // what the calendar's connect throws after its second; none: it refuses
  RecordedAccounts google;
  RecordedAccounts gmail;
  int githubPolls = 0;
  std::vector<std::string> githubTokens;
  testing::RecordingBrowser browser;
  std::vector<std::string> clipboard;
  std::vector<std::string> toasts;
  std::unique_ptr<ProviderContainer> container;
  IntegrationTileContext context;
  std::unique_ptr<Gtk::Window> window;
};

TEST_F(SignInTilesTest, GoogleDialogKeepsOneTwoWayAccountAndRemovingItLeavesNone) {
  google.accounts = {account("a", "ann@example.com"), account("b", "bob@example.com")};
  google.twoWay = "a";
  show({makeGoogleCalendarTile});
  EXPECT_EQ(text(window.get(), "google-calendar-tile-subtitle"), "2 connected");
  EXPECT_EQ(std::string(named<Gtk::Button>("google-calendar-manage")->get_label()), "Manage");
  click(window.get(), "google-calendar-manage");
  Gtk::Window* accounts = dialog("google-calendar-accounts-dialog");
  ASSERT_NE(accounts, nullptr);

  in<Gtk::Switch>(accounts, "google-account-dual-sync-b")->set_active(true);
  arrive();
  EXPECT_TRUE(in<Gtk::Switch>(accounts, "google-account-dual-sync-b")->get_active());
  EXPECT_FALSE(in<Gtk::Switch>(accounts, "google-account-dual-sync-a")->get_active());
  EXPECT_EQ(text(accounts, "google-account-dual-sync-b-label"), "Read & write");
  EXPECT_EQ(text(accounts, "google-account-dual-sync-a-label"), "Read only");

  click(accounts, "google-account-remove-b");
  EXPECT_EQ(in(accounts, "google-account-remove-b"), nullptr);
  EXPECT_FALSE(in<Gtk::Switch>(accounts, "google-account-dual-sync-a")->get_active()) << "no account syncs both ways";
  EXPECT_EQ(text(window.get(), "google-calendar-tile-subtitle"), "1 connected");
  EXPECT_TRUE(toasts.empty()) << "removing shows no toast";
}

TEST_F(SignInTilesTest, GoogleDialogEndsEveryAttemptAndAClosedDialogStaysQuiet) {
  show({makeGoogleCalendarTile});
  EXPECT_EQ(std::string(named<Gtk::Button>("google-calendar-manage")->get_label()), "Connect");
  click(window.get(), "google-calendar-manage");
  Gtk::Window* accounts = dialog("google-calendar-accounts-dialog");
  ASSERT_NE(accounts, nullptr);
  EXPECT_NE(in(accounts, "google-calendar-accounts-dialog-empty"), nullptr);

  // An attempt that fails with an error clears busy, closes its listener and toasts.
  click(accounts, "google-calendar-add-account");
  EXPECT_FALSE(in<Gtk::Button>(accounts, "google-calendar-add-account")->get_sensitive()) << "busy";
  ASSERT_EQ(browser.opened.size(), 1u);
  google.pending.front().completeError(std::make_exception_ptr(std::runtime_error("e-mail lookup: connection reset")));
  google.pending.pop_front();
  arrive();
  EXPECT_TRUE(in<Gtk::Button>(accounts, "google-calendar-add-account")->get_sensitive());
  EXPECT_EQ(google.cancels, 1);
  EXPECT_EQ(toasts, (std::vector<std::string>{"Could not connect the Google account. Please try again."}));

  // Closed while pending: a later failure shows nothing, a later success is counted on the tile.
  toasts.clear();
  click(accounts, "google-calendar-add-account");
  expectToolkitLabel(accounts, "google-calendar-accounts-dialog-close", "_Close");
  click(accounts, "google-calendar-accounts-dialog-close");
  EXPECT_EQ(dialog("google-calendar-accounts-dialog"), nullptr);
  google.finish(std::nullopt);
  arrive();
  EXPECT_TRUE(toasts.empty());

  click(window.get(), "google-calendar-manage");
  accounts = dialog("google-calendar-accounts-dialog");
  ASSERT_NE(accounts, nullptr);
  EXPECT_TRUE(in<Gtk::Button>(accounts, "google-calendar-add-account")->get_sensitive()) << "a new dialog starts idle";
  click(accounts, "google-calendar-add-account");
  click(accounts, "google-calendar-accounts-dialog-close");
  google.finish(account("c", "cy@example.com"));
  arrive();
  EXPECT_TRUE(toasts.empty());
  EXPECT_EQ(text(window.get(), "google-calendar-tile-subtitle"), "1 connected");
}

TEST_F(SignInTilesTest, GmailDialogHasNoSwitchAndToastsItsOwnFailure) {
  show({makeGmailTile});
  EXPECT_EQ(text(window.get(), "gmail-tile-subtitle"), "Import your starred emails into the backlog");
  EXPECT_EQ(std::string(named<Gtk::Button>("gmail-manage")->get_label()), "Connect");
  click(window.get(), "gmail-manage");
  Gtk::Window* accounts = dialog("gmail-accounts-dialog");
  ASSERT_NE(accounts, nullptr);
  EXPECT_EQ(text(accounts, "gmail-accounts-dialog-empty"), "No Gmail accounts connected yet.");

  click(accounts, "gmail-add-account");
  ASSERT_EQ(browser.opened.size(), 1u);
  gmail.finish(std::nullopt);  // consent refused
  arrive();
  EXPECT_EQ(toasts, (std::vector<std::string>{"Could not connect the Gmail account. Please try again."}));
  EXPECT_TRUE(in<Gtk::Button>(accounts, "gmail-add-account")->get_sensitive());

  click(accounts, "gmail-add-account");
  gmail.finish(account("g1", "ann@example.com"));
  arrive();
  EXPECT_NE(in(accounts, "gmail-account-remove-g1"), nullptr);
  EXPECT_EQ(in(accounts, "google-account-dual-sync-g1"), nullptr);
  EXPECT_EQ(text(window.get(), "gmail-tile-subtitle"), "1 connected");
  EXPECT_EQ(std::string(named<Gtk::Button>("gmail-manage")->get_label()), "Manage");
}

TEST_F(SignInTilesTest, GithubCancelStopsPollingAndToastsAndCopyTakesExactlyTheCode) {
  show({makeGithubTile});
  click(window.get(), "github-connect");
  Gtk::Window* device = dialog("github-device-code-dialog");
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(named(("github-tile-progress"))->get_visible()) << "busy while the dialog is open";
  EXPECT_EQ(text(device, "github-device-code"), "WDJB-MJHT");
  click(device, "github-copy-code");
  EXPECT_EQ(clipboard, (std::vector<std::string>{"WDJB-MJHT"}));
  click(device, "github-open-device-page");
  EXPECT_EQ(browser.opened, (std::vector<std::string>{"https://github.example.invalid/login/device"}));
  EXPECT_NE(dialog("github-device-code-dialog"), nullptr) << "opening the page keeps the dialog";

  scheduler.advance(std::chrono::seconds(6));  // one poll
  arrive();
  const int pollsBeforeCancel = githubPolls;
  EXPECT_EQ(pollsBeforeCancel, 1);
  expectToolkitLabel(device, "github-device-cancel", "_Cancel");
  click(device, "github-device-cancel");
  EXPECT_EQ(dialog("github-device-code-dialog"), nullptr);
  EXPECT_EQ(toasts, (std::vector<std::string>{"Could not connect GitHub. Please try again."}));
  EXPECT_TRUE(named("github-connect")->get_visible());
  scheduler.advance(std::chrono::minutes(20));
  arrive();
  EXPECT_EQ(githubPolls, pollsBeforeCancel) << "nothing polled after Cancel";
  EXPECT_TRUE(githubTokens.empty());
}

TEST_F(SignInTilesTest, TrelloBrowserFailureClosesTheListenerAndToastsAtOnce) {
  show({makeTrelloTile});
  browser.fails = true;
  const std::int64_t before = scheduler.nowMicros();
  click(window.get(), "trello-connect");
  EXPECT_EQ(scheduler.nowMicros(), before);
  ASSERT_EQ(browser.opened.size(), 1u);
  EXPECT_EQ(toasts, (std::vector<std::string>{"Could not connect Trello. Check your API key and token and try again."}));
  EXPECT_TRUE(named("trello-connect")->get_visible());
  LoopbackServer::Options again;
  again.port = trelloPort;
  EXPECT_NO_THROW(LoopbackServer{again}) << "the listener is closed";
}

TEST_F(SignInTilesTest, TrelloTargetDialogShowsTheRefusalAndAChosenBoardStoresItsFirstList) {
  runUntilComplete(container->read(trelloConnectionProvider.notifier()).connect("tok"));
  show({makeTrelloTile});
  EXPECT_EQ(text(window.get(), "trello-sync-target-text"), "Not syncing a Trello board yet");

  trello.enqueue("GET", "/1/members/me/boards", LoopbackResponse::json(500, "{}"));
  click(window.get(), "trello-sync-target-button");
  Gtk::Window* targets = dialog("trello-sync-target-dialog");
  ASSERT_NE(targets, nullptr);
  EXPECT_EQ(text(targets, "trello-sync-target-dialog-message"), "Error: TaskImportException(api): Trello API error 500");
  expectToolkitLabel(targets, "trello-sync-target-dialog-cancel", "_Cancel");
  click(targets, "trello-sync-target-dialog-cancel");
  EXPECT_EQ(dialog("trello-sync-target-dialog"), nullptr);

  trello.enqueue("GET", "/1/members/me/boards",
                 LoopbackResponse::json(200, R"([{"id":"b1","name":"Roadmap","lists":[{"id":"l1","name":"Todo"},{"id":"l2","name":"Done"}]}])"));
  container->invalidate(trelloSyncTargetsProvider);
  click(window.get(), "trello-sync-target-button");
  targets = dialog("trello-sync-target-dialog");
  ASSERT_NE(targets, nullptr);
  click(targets, "trello-sync-target-b1");
  EXPECT_EQ(dialog("trello-sync-target-dialog"), nullptr) << "closes at once";
  arrive();
  EXPECT_EQ(preferences->getString("trello_dual_sync_board_id"), "b1");
  EXPECT_EQ(preferences->getString("trello_dual_sync_list_id"), "l1");
  EXPECT_EQ(text(window.get(), "trello-sync-target-text"), "Syncing this board's cards with your calendar");
}

TEST_F(SignInTilesTest, AConnectedTileNamesItsAccountOnlyWhenKnownAndDisconnectActsAtOnce) {
  runUntilComplete(container->read(githubConnectionProvider.notifier()).connect("gho"));  // reports "octocat"
  runUntilComplete(container->read(trelloConnectionProvider.notifier()).connect("tok"));  // reports no name
  show({makeGithubTile, makeTrelloTile});
  EXPECT_EQ(text(window.get(), "github-tile-subtitle"), "Connected as octocat");
  EXPECT_EQ(text(window.get(), "trello-tile-subtitle"), "Import your assigned cards into the backlog");
  EXPECT_EQ(text(window.get(), "github-sync-target-text"), "Not syncing new tasks to a repo yet");
  EXPECT_EQ(std::string(named<Gtk::Button>("github-sync-target-button")->get_label()), "Choose repo");
  EXPECT_TRUE(named("github-sync-target-button")->is_visible());

  click(window.get(), "github-disconnect");
  EXPECT_TRUE(named("github-connect")->get_visible());
  EXPECT_FALSE(named("github-sync-target-button")->is_visible()) << "the target row goes with the connection";
  EXPECT_TRUE(toasts.empty());
}

TEST_F(SignInTilesTest, AppleConnectShowsTheSpinnerUntilItFailsWithTheToast) {
  show({makeAppleCalendarTile});
  click(window.get(), "apple-calendar-connect");
  EXPECT_TRUE(named("apple-calendar-tile-progress")->get_visible());
  EXPECT_FALSE(named("apple-calendar-connect")->get_visible());
  scheduler.advance(std::chrono::seconds(1));
  arrive();
  EXPECT_TRUE(named("apple-calendar-connect")->get_visible());
  EXPECT_EQ(toasts, (std::vector<std::string>{"Could not connect Apple Calendar. Please try again."}));
}

// A build without a sign-in's app registration (Trello's app key, GitHub's client id) never asked the
// user for anything: the toast says what is wrong instead of asking to try again, and nothing is sent.
TEST_F(SignInTilesTest, ASignInWithoutItsAppRegistrationSaysItIsNotConfiguredInThisBuild) {
  struct Case {
    const char* service;
    std::string* registration;
    IntegrationTileFactory tile;
    const char* connect;
  };
  const Case cases[] = {
      {"Trello", &trelloAppKey, makeTrelloTile, "trello-connect"},
      {"GitHub", &githubClientId, makeGithubTile, "github-connect"},
  };
  for (const Case& c : cases) {
    const std::string kept = *c.registration;
    c.registration->clear();
    window.reset();  // its tiles watch the container that goes
    arrive();
    container = std::make_unique<ProviderContainer>(overrides());
    context.container = container.get();
    toasts.clear();
    show({c.tile});
    click(window.get(), c.connect);
    EXPECT_TRUE(browser.opened.empty()) << c.service;
    EXPECT_EQ(toasts, (std::vector<std::string>{std::string(c.service) + " sign-in is not configured in this build."}));
    EXPECT_TRUE(named(c.connect)->get_visible()) << c.service;
    *c.registration = kept;
  }
  EXPECT_TRUE(server.requests().empty()) << "GitHub was sent nothing";
}

// Where no native side answers the calendar channel, Connect can never succeed: the toast says the
// calendar is not available here rather than asking to try again.
TEST_F(SignInTilesTest, AppleConnectNamesACalendarThatThisSystemDoesNotHave) {
  struct Case {
    const char* name;
    std::exception_ptr failure;
    const char* toast;
  };
  const Case cases[] = {
      {"no handler on the channel", std::make_exception_ptr(MethodCallFailure(MethodCallFailure::Kind::noHandler, "", "")),
       "Apple Calendar is not available on this system."},
      {"the method not implemented",
       std::make_exception_ptr(MethodCallFailure(MethodCallFailure::Kind::notImplemented, "", "")),
       "Apple Calendar is not available on this system."},
      {"an error reply", std::make_exception_ptr(MethodCallFailure(MethodCallFailure::Kind::error, "DENIED", "denied")),
       "Could not connect Apple Calendar. Please try again."},
  };
  show({makeAppleCalendarTile});
  for (const Case& c : cases) {
    appleFailure = c.failure;
    toasts.clear();
    click(window.get(), "apple-calendar-connect");
    scheduler.advance(std::chrono::seconds(1));
    arrive();
    EXPECT_TRUE(named("apple-calendar-connect")->get_visible()) << c.name;
    EXPECT_EQ(toasts, (std::vector<std::string>{c.toast})) << c.name;
  }
}

}  // namespace
}  // namespace tovra
