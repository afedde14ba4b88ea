// The settings screen on a real display, inside the dashboard shell: sign-out from the account page,
// the tour replays of the help page, the agent server switch, start at login refused by the desktop,
// and the pages redrawn in each language at once.
#include "app/views/settings_view.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include <gtkmm/button.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/switch.h>
#include <gtkmm/window.h>

#include "app/components/coach_mark_overlay.h"
#include "app/components/selection_card.h"
#include "app/components/gtkmm_init.h"
#include "app/components/toast_host.h"
#include "app/core/http/loopback_server.h"
#include "app/i18n/locale_settings.h"
#include "app/models/app_session.h"
#include "app/providers/core_providers.h"
#include "app/providers/local_data_reset.h"
#include "app/providers/mcp_server_enabled_notifier.h"
#include "app/providers/mcp_server_providers.h"
#include "app/providers/navigation_providers.h"
#include "app/providers/onboarding_completed_notifier.h"
#include "app/providers/section_tour_notifier.h"
#include "app/providers/service_providers.h"
#include "app/providers/startup_at_login_notifier.h"
#include "app/providers/tour_completed_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/auth/supabase_service.h"
#include "app/services/mcp/agent_connector.h"
#include "app/services/mcp/mcp_http_server.h"
#include "app/services/settings/agent_connect_message.h"
#include "app/services/settings/data_preferences_notifier.h"
#include "app/services/tracking/tracking_service.h"
#include "app/views/dashboard_view.h"
#include "app/views/reports_view.h"
#include "app/views/root_view.h"
#include "app/views/sign_in_view.h"
#include "tests/components/pointer_drag.h"
#include "tests/components/widget_finder.h"
#include "tests/providers/provider_graph_fixture.h"

namespace tovra {
namespace {

using testing::findByName;
using testing::findInAnyWindow;
using testing::pumpUntil;
using testing::settle;
using testing::xdo;

// Whether something accepts connections on the loopback port.
bool listening(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

class SettingsViewTest : public testing::ProviderGraphTest {
 protected:
  SettingsViewTest() {
    initGtkmm();
    configure();
    {
      LoopbackServer probe;
      mcpPort = probe.port();
    }
    AppConfig config = AppConfig::instance();
    config.mcpServerPort = mcpPort;
    // The configure after a clearing uses the built-in address: here, the test's backend.
    config.supabaseUrl = backend.baseUrl();
    config.supabaseAnonKey = testing::kClientKey;
    AppConfig::replaceForTesting(config);
  }
  ~SettingsViewTest() override {
    window.reset();
    settle();
  }

  // The dashboard shell with every tour but the settings' done, opened on the settings.
  void showSettings(SettingsSection section, bool settingsTourDone = true) {
    signUp("ann@example.com");
    runUntilComplete(graph().read(tourCompletedProvider.notifier()).completeTour());
    if (settingsTourDone) runUntilComplete(graph().read(preferencesTourCompletedProvider.notifier()).completeTour());
    graph().read(settingsSectionProvider.notifier()).set(section);
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(1200, 760);
    auto* host = Gtk::make_managed<ToastHost>();
    host->add(*Gtk::make_managed<DashboardView>(graph()));
    window->add(*host);
    window->show_all();
    testing::showAndWait(*window);
    settle();
    testing::pump();
    click("rail-item-3");
    ASSERT_TRUE(pumpUntil([&] { return shown("settings-page-" + sectionKey(section)) != nullptr; }));
  }
  static std::string sectionKey(SettingsSection section) {
    const char* keys[] = {"general", "tracking", "data", "ai", "account", "help", "about"};
    return keys[static_cast<int>(section)];
  }

  Gtk::Widget* shown(const std::string& name) {
    Gtk::Widget* widget = findByName(*window, name);
    return widget && widget->get_mapped() ? widget : nullptr;
  }
  void click(const std::string& name) {
    auto* button = dynamic_cast<Gtk::Button*>(findByName(*window, name));
    ASSERT_NE(button, nullptr) << name;
    button->clicked();
    testing::pump();
  }
  void activateMenuItem(const std::string& name) {
    auto* item = dynamic_cast<Gtk::MenuItem*>(findInAnyWindow(name));
    ASSERT_NE(item, nullptr) << name;
    item->activate();
    testing::pump();
    settle();
    testing::pump();
  }
  Gtk::Switch* switchNamed(const std::string& name) { return dynamic_cast<Gtk::Switch*>(findByName(*window, name)); }
  // Whether a shown label under `root` reads `text`.
  static bool showsText(Gtk::Widget& root, const std::string& text) {
    struct Walk {
      static void visit(GtkWidget* widget, gpointer data) {
        auto* self = static_cast<std::pair<const std::string*, bool>*>(data);
        if (GTK_IS_LABEL(widget) && gtk_widget_get_mapped(widget) && *self->first == gtk_label_get_text(GTK_LABEL(widget)))
          self->second = true;
        if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), &Walk::visit, data);
      }
    };
    std::pair<const std::string*, bool> state{&text, false};
    Walk::visit(GTK_WIDGET(root.gobj()), &state);
    return state.second;
  }
  std::string toastText() {
    auto* label = dynamic_cast<Gtk::Label*>(findByName(*window, "app-toast-message"));
    return label ? std::string(label->get_text()) : "";
  }

  int mcpPort = 0;
  std::unique_ptr<Gtk::Window> window;
};

TEST_F(SettingsViewTest, TheFirstVisitShowsTheTourOverTheNavigationOnceFinishedOrSkipped) {
  showSettings(SettingsSection::general, /*settingsTourDone=*/false);
  ASSERT_TRUE(pumpUntil([&] { return findByName(*window, "tour-skip") != nullptr; }));
  auto* settings = dynamic_cast<SettingsView*>(findByName(*window, "settings-view"));
  ASSERT_NE(settings, nullptr);
  ASSERT_NE(settings->tour(), nullptr);
  EXPECT_EQ(settings->tour()->currentIdentifier(), "general");
  click("tour-skip");
  settle();
  EXPECT_TRUE(graph().read(preferencesTourCompletedProvider));
  EXPECT_TRUE(preferences->getBool("has_completed_tour_preferences").value_or(false));

  click("rail-item-0");
  click("rail-item-3");
  ASSERT_TRUE(pumpUntil([&] { return shown("settings-page-general") != nullptr; }));
  testing::pump();
  settle();
  EXPECT_EQ(findByName(*window, "tour-skip"), nullptr);
}

TEST_F(SettingsViewTest, ReplaySettingsTourStartsTheTourOnTheHelpPage) {
  showSettings(SettingsSection::help);
  EXPECT_EQ(findByName(*window, "tour-skip"), nullptr);

  activateMenuItem("settings-replay-tour-6");

  ASSERT_TRUE(pumpUntil([&] { return findByName(*window, "tour-skip") != nullptr; }));
  EXPECT_NE(shown("settings-page-help"), nullptr);
  click("tour-skip");
  settle();
  EXPECT_TRUE(graph().read(preferencesTourCompletedProvider));
}

// The tile's tap runs once its click or key press is over, with no event left to pop a menu up at the
// pointer from: the menu must still open, under the tile, by mouse and by keyboard.
TEST_F(SettingsViewTest, TheReplayToursTileOpensItsMenuByClickAndByEnterAndThePickedTourStarts) {
  showSettings(SettingsSection::help);
  Gtk::Widget* tile = shown("settings-replay-tours");
  ASSERT_NE(tile, nullptr);
  auto* menu = dynamic_cast<Gtk::Menu*>(findInAnyWindow("settings-replay-menu"));
  ASSERT_NE(menu, nullptr);
  auto centre = [](Gtk::Widget& w) {
    const auto [x, y] = testing::onScreen(w, w.get_allocated_width() / 2, w.get_allocated_height() / 2);
    return std::to_string(x) + " " + std::to_string(y);
  };
  for (const bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "Enter on the focused tile" : "a click on the tile");
    if (byKey) {
      tile->grab_focus();
      ASSERT_TRUE(pumpUntil([&] { return tile->has_focus(); }));
      xdo("key Return");
    } else {
      // The page maps before its first layout: aimed at then, the click went where the tile was not yet.
      testing::pumpUntilSettled();
      xdo("mousemove " + centre(*tile) + " click 1");
    }
    testing::readServerEvents();
    ASSERT_TRUE(pumpUntil([&] { return menu->get_mapped(); }));
    // Under the tile, from its left edge.
    const auto [tileX, tileBottom] = testing::onScreen(*tile, 0, tile->get_allocated_height());
    int menuX = 0, menuY = 0;
    menu->get_toplevel()->get_window()->get_origin(menuX, menuY);
    EXPECT_NEAR(menuX, tileX, 8);
    EXPECT_NEAR(menuY, tileBottom, 8);

    // The last item, the settings' own tour, picked as a hand would.
    if (byKey) {
      xdo("key Up Return");
    } else {
      Gtk::Widget* item = findInAnyWindow("settings-replay-tour-6");
      ASSERT_NE(item, nullptr);
      testing::pumpUntilSettled();
      xdo("mousemove " + centre(*item) + " click 1");
    }
    testing::readServerEvents();
    ASSERT_TRUE(pumpUntil([&] { return findByName(*window, "tour-skip") != nullptr; }));
    EXPECT_FALSE(menu->get_mapped());
    EXPECT_FALSE(graph().read(preferencesTourCompletedProvider));
    click("tour-skip");
    settle();
    EXPECT_TRUE(graph().read(preferencesTourCompletedProvider));
    ASSERT_TRUE(pumpUntil([&] { return findByName(*window, "tour-skip") == nullptr; }));
  }
}

TEST_F(SettingsViewTest, ReplayReportsTourLeavesTheSettingsForTheReportsWithTheirTourDue) {
  runUntilComplete(graph().read(reportsTourCompletedProvider.notifier()).completeTour());
  showSettings(SettingsSection::help);
  for (int round = 0; round < 2; ++round) {
    activateMenuItem("settings-replay-tour-2");
    ASSERT_TRUE(pumpUntil([&] { return dynamic_cast<ReportsView*>(shown("reports-view")) != nullptr; })) << round;
    EXPECT_EQ(shown("settings-view"), nullptr);
    EXPECT_FALSE(graph().read(reportsTourCompletedProvider));
    runUntilComplete(graph().read(reportsTourCompletedProvider.notifier()).completeTour());
    if (round == 0) {
      click("rail-item-3");
      ASSERT_TRUE(pumpUntil([&] { return shown("settings-page-help") != nullptr; }));
    }
  }
}

TEST_F(SettingsViewTest, TheMcpSwitchHidesTheAgentEntryAndClosesThePortAndReopensBoth) {
  auto server = graph().listen(mcpServerProvider, [](const auto&, const auto&) {});  // the root view's keep-alive
  showSettings(SettingsSection::ai);
  ASSERT_TRUE(pumpUntil([&] { return listening(mcpPort); }));
  EXPECT_NE(shown("settings-mcp-agents"), nullptr);

  switchNamed("settings-mcp-server")->set_active(false);
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return shown("settings-mcp-agents") == nullptr;
  }));
  EXPECT_FALSE(graph().read(mcpServerEnabledProvider));
  EXPECT_FALSE(listening(mcpPort));

  switchNamed("settings-mcp-server")->set_active(true);
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return shown("settings-mcp-agents") != nullptr && listening(mcpPort);
  }));
}

TEST_F(SettingsViewTest, TheCloudSyncBadgeIsShownOnlyWhileTheDataIsKeptInTheCloud) {
  struct Case {
    DataStoragePreference mode;
    bool badge;
  };
  const Case cases[] = {
      {DataStoragePreference::offlineOnly, false},
      {DataStoragePreference::offlineWithBackup, false},
      {DataStoragePreference::cloudSync, true},
      {DataStoragePreference::offlineOnly, false},
  };
  showSettings(SettingsSection::general);
  click("rail-profile");
  ASSERT_TRUE(pumpUntil([&] { return shown("settings-page-account") != nullptr; }));
  for (const Case& c : cases) {
    const std::string mode(storageKeyOf(c.mode));
    runUntilComplete(graph().read(dataPreferencesProvider.notifier()).setStoragePreference(c.mode));
    EXPECT_TRUE(pumpUntil([&] {
      settle();
      return shown("account-email") != nullptr && (shown("account-cloud-sync-badge") != nullptr) == c.badge;
    })) << mode << (c.badge ? ": no badge" : ": a badge");
    // The line that records sync to the backend goes with its badge.
    EXPECT_EQ(showsText(*window, "Bidirectional Offline Syncing"), c.badge) << mode;
  }
}

// In the offline modes this device holds the only copy: clearing it must not promise a safe cloud copy.
TEST_F(SettingsViewTest, ClearingLocalDataPromisesACloudCopyOnlyUnderCloudSync) {
  const std::string cloudTile =
      "Reset locally stored logs. This resolves sync lags and does not affect your secure cloud data.";
  const std::string cloudBody =
      "Are you sure you want to purge all local logs? This operation cannot be undone. Data synced to Supabase will "
      "remain secure.";
  const std::string deviceTile = "Reset locally stored logs. Your data lives only on this device: clearing it deletes it.";
  const std::string deviceBody =
      "Are you sure you want to purge all local logs? This operation cannot be undone. Your data lives only on this "
      "device: anything not kept in a backup is gone for good.";
  struct Case {
    DataStoragePreference mode;
    const std::string& tile;
    const std::string& body;
  };
  const Case cases[] = {
      {DataStoragePreference::offlineOnly, deviceTile, deviceBody},
      {DataStoragePreference::offlineWithBackup, deviceTile, deviceBody},
      {DataStoragePreference::cloudSync, cloudTile, cloudBody},
  };
  showSettings(SettingsSection::data);
  for (const Case& c : cases) {
    const std::string mode(storageKeyOf(c.mode));
    runUntilComplete(graph().read(dataPreferencesProvider.notifier()).setStoragePreference(c.mode));
    EXPECT_TRUE(pumpUntil([&] {
      settle();
      return shown("settings-clear-cache") != nullptr && showsText(*window, c.tile);
    })) << mode;
    click("settings-clear-cache");
    EXPECT_TRUE(pumpUntil([&] {
      Gtk::Widget* dialog = findInAnyWindow("settings-reset-dialog");
      return dialog && showsText(*dialog, c.body);
    })) << mode;
    dynamic_cast<Gtk::Button*>(findInAnyWindow("settings-reset-cancel"))->clicked();
    ASSERT_TRUE(pumpUntil([&] { return findInAnyWindow("settings-reset-dialog") == nullptr; })) << mode;
  }
}

// A lost choice reads as cloud sync underneath: shown so, the user would see no reason to choose while
// nothing is uploaded.
TEST_F(SettingsViewTest, WhileTheStorageChoiceIsUnknownTheDataPageSelectsNoneAndSaysNothingIsUploaded) {
  const std::string line = "Choose where your data is kept: nothing is uploaded until you do.";
  const std::int64_t lostAt = clock.nowMicros() / 1000;
  preferences->setInt(DataPreferences::kStoragePreferenceLostKey, lostAt);
  DataPreferences::setLostAt(lostAt);
  showSettings(SettingsSection::data);
  auto selected = [&] {
    std::vector<std::string> names;
    for (const char* name : {"storage-option-offline", "storage-option-backup", "storage-option-cloud"}) {
      auto* option = dynamic_cast<SelectionCard*>(shown(name));
      if (option && option->selected()) names.push_back(name);
    }
    return names;
  };
  ASSERT_NE(shown("storage-option-cloud"), nullptr);
  EXPECT_EQ(selected(), std::vector<std::string>{});
  EXPECT_NE(shown("storage-choice-unknown"), nullptr);
  EXPECT_TRUE(showsText(*window, line));

  click("storage-option-offline");
  EXPECT_TRUE(pumpUntil([&] {
    settle();
    return selected() == std::vector<std::string>{"storage-option-offline"};
  }));
  EXPECT_TRUE(DataPreferences::isKnown());
  EXPECT_EQ(shown("storage-choice-unknown"), nullptr);
  EXPECT_FALSE(showsText(*window, line));
}

// A lost choice holds cloud sync as its default: nothing may offer what needs the cloud, or claim the
// records sync, until the user picks a mode; the AI page says why its switch is off.
TEST_F(SettingsViewTest, WhileTheStorageChoiceIsUnknownTheAiSwitchIsOffWithTheReasonAndNoSyncIsClaimed) {
  const std::string why =
      "Choose where your data is kept first: summaries need cloud backup, and nothing is uploaded until you choose.";
  const std::string offer = "Receive an AI-generated summary of your day by email.";
  const std::int64_t lostAt = clock.nowMicros() / 1000;
  preferences->setInt(DataPreferences::kStoragePreferenceLostKey, lostAt);
  DataPreferences::setLostAt(lostAt);
  showSettings(SettingsSection::ai);
  Gtk::Switch* summary = switchNamed("settings-ai-summary");
  ASSERT_NE(summary, nullptr);
  EXPECT_FALSE(summary->get_active());
  EXPECT_FALSE(summary->get_sensitive());
  EXPECT_TRUE(showsText(*window, why));
  EXPECT_FALSE(showsText(*window, offer));

  click("rail-profile");
  ASSERT_TRUE(pumpUntil([&] { return shown("settings-page-account") != nullptr; }));
  EXPECT_NE(shown("account-email"), nullptr);
  EXPECT_EQ(shown("account-cloud-sync-badge"), nullptr);

  // The user's pick of cloud sync makes both true.
  runUntilComplete(graph().read(dataPreferencesProvider.notifier()).setStoragePreference(DataStoragePreference::cloudSync));
  EXPECT_TRUE(pumpUntil([&] {
    settle();
    return shown("account-cloud-sync-badge") != nullptr;
  }));
  graph().read(settingsSectionProvider.notifier()).set(SettingsSection::ai);
  ASSERT_TRUE(pumpUntil([&] { return shown("settings-page-ai") != nullptr; }));
  EXPECT_TRUE(pumpUntil([&] {
    settle();
    Gtk::Switch* toggle = switchNamed("settings-ai-summary");
    return toggle && toggle->get_sensitive() && showsText(*window, offer);
  }));
  EXPECT_FALSE(showsText(*window, why));
}

TEST_F(SettingsViewTest, AnUnwritableAutostartDirectoryShowsTheToastAndKeepsTheSwitch) {
  testing::TempDir config;
  std::ofstream(config / "autostart") << "a file where the directory belongs";
  testing::ScopedEnv xdg("XDG_CONFIG_HOME", config.path().string());
  showSettings(SettingsSection::general);
  ASSERT_FALSE(switchNamed("settings-start-at-login")->get_active());

  switchNamed("settings-start-at-login")->set_active(true);

  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return !toastText().empty();
  }));
  EXPECT_EQ(toastText(), "Start at Login could not be changed: the autostart entry could not be written.");
  ASSERT_TRUE(pumpUntil([&] { return switchNamed("settings-start-at-login") && !switchNamed("settings-start-at-login")->get_active(); }));
  EXPECT_FALSE(graph().read(startupAtLoginProvider));
}

// Nothing on this system checks for updates: the about page's button says so instead of a result that was
// never checked, and stays for the next press.
TEST_F(SettingsViewTest, CheckForUpdatesSaysUpdatesAreNotCheckedHereInsteadOfUpToDate) {
  showSettings(SettingsSection::about);
  ASSERT_TRUE(shown("settings-check-updates"));
  click("settings-check-updates");
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return !toastText().empty();
  }));
  EXPECT_EQ(toastText(), "Updates are not checked from within the app on this system.");
  EXPECT_TRUE(shown("settings-check-updates"));
}

// Each language chosen in the general page's menu redraws the screen in it at once; the menu's
// language names stay the same in every language.
TEST_F(SettingsViewTest, ChoosingEachLanguageRedrawsTheSettingsAtOnce) {
  struct BackToEnglish {
    ~BackToEnglish() { runUntilComplete(LocaleSettings::instance().setLocale(AppLocale::en)); }
  } backToEnglish;
  showSettings(SettingsSection::general);
  struct Case { AppLocale locale; const char* title; const char* heading; const char* themeHeader; };
  const Case cases[] = {
      {AppLocale::de, "Einstellungen", "Allgemein", "DESIGN & DARSTELLUNG"},
      {AppLocale::es, "Ajustes", "General", "TEMA Y APARIENCIA"},
      {AppLocale::fr, "Paramètres", "Général", "THÈME ET APPARENCE"},
      {AppLocale::it, "Impostazioni", "Generali", "TEMA E ASPETTO"},
      {AppLocale::en, "Settings", "General", "THEME & APPEARANCE"},
  };
  auto text = [&](const std::string& name) {
    auto* label = dynamic_cast<Gtk::Label*>(findByName(*window, name));
    return label && label->get_mapped() ? std::string(label->get_text()) : std::string();
  };
  auto headerShown = [&](const std::string& want) {
    for (Gtk::Widget* w : testing::findAllByName(*window, "settings-section-header"))
      if (auto* l = dynamic_cast<Gtk::Label*>(w); l && l->get_mapped() && l->get_text() == want) return true;
    return false;
  };
  for (const Case& c : cases) {
    auto* menu = dynamic_cast<Gtk::ComboBoxText*>(findByName(*window, "settings-language"));
    ASSERT_NE(menu, nullptr);
    menu->set_active(static_cast<int>(c.locale));
    ASSERT_TRUE(pumpUntil([&] { return text("settings-title") == c.title; })) << c.title;
    EXPECT_EQ(text("settings-heading"), c.heading);
    EXPECT_TRUE(headerShown(c.themeHeader)) << c.themeHeader;
    menu = dynamic_cast<Gtk::ComboBoxText*>(findByName(*window, "settings-language"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->get_active_text(), std::string(nativeName(c.locale)));
    EXPECT_EQ(graph().read(settingsSectionProvider), SettingsSection::general);
  }
}

// Claude Code's command-line tool is missing here: the toast offers the command, "Copy command" puts
// exactly that command on the clipboard, and the toast goes after 10 seconds.
TEST_F(SettingsViewTest, AMissingClaudeCodeOffersItsCommandToCopyForTenSeconds) {
  testing::ScopedEnv shell("SHELL", "/bin/sh");
  showSettings(SettingsSection::ai);
  const std::string command = AgentConnector::claudeCodeAddCommand(
      mcpServerNameFor(AppConfig::instance().environment), McpHttpServer::endpointUrl(mcpPort));
  const std::string prefix = "Claude Code CLI not found. Install Claude Code, or run this in a terminal: ";
  for (int round = 0; round < 2; ++round) {
    click("mcp-connect-claude-code");
    ASSERT_TRUE(pumpUntil([&] { return !toastText().empty(); }, std::chrono::seconds(20))) << round;
    EXPECT_EQ(toastText(), prefix + command);
    if (round == 0) {
      click("app-toast-action");
      EXPECT_EQ(std::string(Gtk::Clipboard::get()->wait_for_text()), command);
      EXPECT_TRUE(toastText().empty());
    } else {
      clock.advance(std::chrono::seconds(9));
      testing::pump();
      EXPECT_FALSE(toastText().empty());
      clock.advance(std::chrono::seconds(1));
      testing::pump();
      EXPECT_TRUE(toastText().empty());
    }
  }
}

// The clearing's confirm button is off while it runs, and closing the dialog meanwhile still leaves
// every reader on the new repository.
TEST_F(SettingsViewTest, AClearingWhoseDialogWasClosedStillMovesTheReadersToTheNewRepository) {
  showSettings(SettingsSection::data);
  const std::shared_ptr<AppRepository> before = graph().read(appRepositoryProvider);
  click("settings-clear-cache");
  ASSERT_TRUE(pumpUntil([&] { return findInAnyWindow("settings-reset-confirm") != nullptr; }));
  auto* confirm = dynamic_cast<Gtk::Button*>(findInAnyWindow("settings-reset-confirm"));
  confirm->clicked();
  EXPECT_FALSE(confirm->get_sensitive());
  dynamic_cast<Gtk::Button*>(findInAnyWindow("settings-reset-cancel"))->clicked();
  testing::pump();
  EXPECT_EQ(findInAnyWindow("settings-reset-dialog"), nullptr);

  auto reset = graph().read(localDataResetProvider);
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return !reset->running();
  }));
  EXPECT_NE(graph().read(appRepositoryProvider), before);
  EXPECT_EQ(graph().read(appRepositoryProvider), AppRepository::sharedInstance());
  EXPECT_TRUE(toastText().empty());  // the toast needed the dialog
}

class SettingsSignOutTest : public testing::ProviderGraphTest {
 protected:
  SettingsSignOutTest() {
    initGtkmm();
    configure();
  }
  ~SettingsSignOutTest() override {
    window.reset();
    settle();
  }
  std::unique_ptr<Gtk::Window> window;
};

// Sign Out, unreachable before the settings existed: it ends at the sign-in screen with tracking off and
// the uploads delivered (online, the flush sends them all), and what was tracked stays on the device.
TEST_F(SettingsSignOutTest, SignOutReachesTheSignInScreenWithTrackingOffTheUploadsDeliveredAndTheSessionsKept) {
  const std::string user = signUp();
  preferences->setBool("has_completed_onboarding", true);
  runUntilComplete(graph().read(tourCompletedProvider.notifier()).completeTour());
  runUntilComplete(graph().read(preferencesTourCompletedProvider.notifier()).completeTour());
  window = std::make_unique<Gtk::Window>();
  window->set_default_size(1200, 760);
  window->add(*Gtk::make_managed<RootView>(graph()));
  window->show_all();
  testing::showAndWait(*window);
  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return dynamic_cast<DashboardView*>(findByName(*window, "dashboard-view")) != nullptr &&
           graph().read(trackingStateProvider);
  }));
  clock.advance(std::chrono::seconds(30));
  settle();

  auto* profile = dynamic_cast<Gtk::Button*>(findByName(*window, "rail-profile"));
  ASSERT_NE(profile, nullptr);
  profile->clicked();
  ASSERT_TRUE(pumpUntil([&] { return findByName(*window, "settings-sign-out") != nullptr; }));
  dynamic_cast<Gtk::Button*>(findByName(*window, "settings-sign-out"))->clicked();

  ASSERT_TRUE(pumpUntil([&] {
    settle();
    auto* auth = dynamic_cast<AuthView*>(findByName(*window, "auth-view"));
    return auth && auth->get_mapped();
  }));
  EXPECT_FALSE(graph().read(supabaseServiceProvider)->currentUser().has_value());
  EXPECT_FALSE(graph().read(trackingStateProvider));
  EXPECT_FALSE(graph().read(trackingServiceProvider)->isSampling());
  EXPECT_TRUE(jobs().empty());
  const auto sessions = runUntilComplete(repository().get<models::AppSession>(ReadPolicy::localOnly));
  ASSERT_FALSE(sessions.empty());
  EXPECT_EQ(sessions[0].userId, user);
  EXPECT_TRUE(sessions[0].endTime.has_value());
}

}  // namespace
}  // namespace tovra
