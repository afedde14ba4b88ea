// The session sheet over the app's provider graph and the development backend: what it shows of a
// session, the rule its save writes, and that a save which fails or has no user changes nothing.
#include "app/components/dashboard/session_detail_sheet.h"

#include <gtest/gtest.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>

#include "app/components/gtkmm_init.h"
#include "app/components/theme_style.h"
#include "app/components/toast_host.h"
#include "app/core/ids/uuid.h"
#include "app/models/tracking_rule.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/data_providers.h"
#include "tests/components/widget_finder.h"
#include "tests/providers/provider_graph_fixture.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
using models::AppSession;
using models::Category;
using models::TrackingRule;
using testing::findAllByName;
using testing::findByName;
using testing::pump;
using testing::settle;

const Category kCoding{.id = 1, .displayName = "Coding", .colorHex = "#10ac84", .isFocusCategory = true};
const Category kShopping{.id = 4, .displayName = "Shopping", .colorHex = "#ff4757"};
const Category kDoNotTrack{.id = Category::kDoNotTrackId, .displayName = "Do Not Track", .colorHex = "#222222"};

class SessionDetailSheetTest : public testing::ProviderGraphTest {
 protected:
  SessionDetailSheetTest() {
    initGtkmm();
    theme = std::make_unique<ThemeStyle>();
    configure();
    for (const Category& c : {kCoding, kShopping, kDoNotTrack, Category::builtInMiscellaneous()})
      runUntilComplete(repository().localDatabase().upsert(c));
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(900, 700);
    host = Gtk::make_managed<ToastHost>();
    host->add(*Gtk::make_managed<Gtk::Label>("dashboard"));
    window->add(*host);
    testing::showAndWait(*window);
  }
  ~SessionDetailSheetTest() override {
    sheet.reset();
    window.reset();
    settle();
  }

  AppSession session(std::string app, std::optional<std::string> title, std::optional<Category> category,
                     bool running = false) {
    const DateTime start = DateTime::local(2026, 3, 5, 9, 0);
    return AppSession{.id = Uuid::v4(),
                      .userId = userId,
                      .appName = std::move(app),
                      .windowTitle = std::move(title),
                      .category = category ? std::make_shared<const Category>(*category) : nullptr,
                      .startTime = start,
                      .endTime = running ? std::nullopt : std::optional<DateTime>(start + 10min),
                      .durationSeconds = running ? std::nullopt : std::optional<std::int64_t>(600)};
  }
  AppSession stored(AppSession s) { return runUntilComplete(repository().localDatabase().upsert(std::move(s))); }
  void storeRule(TrackingRule rule) {
    rule.categoryId = rule.category->id;
    runUntilComplete(repository().localDatabase().upsert(std::move(rule)));
  }

  void open(const AppSession& s) {
    sheet = SessionDetailSheet::open(*host, graph(), s, false);
    runUntilComplete(graph().read(categoriesProvider.future()));
    settle();
    pump();
  }
  std::string text(const std::string& name) {
    auto* label = dynamic_cast<Gtk::Label*>(findByName(*window, name));
    return label ? label->get_text().raw() : "<none>";
  }
  std::string choiceText() {
    auto* choice = dynamic_cast<Gtk::MenuButton*>(findByName(*window, "session-detail-category-choice"));
    auto* label = choice ? dynamic_cast<Gtk::Label*>(choice->get_child()) : nullptr;
    return label ? label->get_text().raw() : "<none>";
  }
  bool shown(const std::string& name) {
    Gtk::Widget* w = findByName(*window, name);
    return w && w->get_mapped();
  }
  bool saveEnabled() {
    auto* save = findByName(*window, "session-detail-save");
    return save && save->get_sensitive();
  }
  // Picks the category from the drop-down's entries, as a click would.
  void choose(const Category& category) {
    auto* choice = dynamic_cast<Gtk::MenuButton*>(findByName(*window, "session-detail-category-choice"));
    ASSERT_NE(choice, nullptr);
    Gtk::Popover* popover = choice->get_popover();
    ASSERT_NE(popover, nullptr);
    auto* entry = dynamic_cast<Gtk::Button*>(findByName(*popover, "session-detail-category-" + std::to_string(*category.id)));
    ASSERT_NE(entry, nullptr) << category.displayName;
    entry->clicked();
    ASSERT_TRUE(testing::pumpUntil([&] { return saveEnabled(); }));
  }
  void save() {
    auto* button = dynamic_cast<Gtk::Button*>(findByName(*window, "session-detail-save"));
    ASSERT_NE(button, nullptr);
    button->clicked();
    settle();
    pump();
  }

  int refreshes() { return graph().read(dashboardRefreshProvider); }
  bool toastShown() { return !findAllByName(*window, "app-toast").empty(); }
  std::vector<TrackingRule> rules() { return runUntilComplete(repository().get<TrackingRule>(ReadPolicy::localOnly)); }
  std::vector<std::string> sessionApps() {
    std::vector<std::string> apps;
    for (const auto& s : runUntilComplete(repository().get<AppSession>(ReadPolicy::localOnly))) apps.push_back(s.appName);
    std::sort(apps.begin(), apps.end());
    return apps;
  }
  void onRecords(const char* sql) {
    auto run = [sql = std::string(sql)](sqlite::Connection& c) { c.exec(sql); };
    runUntilComplete(testing::onDatabase(repository().localDatabase().database(), run));
  }

  std::unique_ptr<ThemeStyle> theme;
  std::string userId = "nobody";
  std::unique_ptr<Gtk::Window> window;
  ToastHost* host = nullptr;
  std::shared_ptr<SessionDetailSheet> sheet;
};

TEST_F(SessionDetailSheetTest, TheHeadingAndBoxFollowTheCategoryStoredOnTheSession) {
  struct Case {
    std::optional<Category> category;
    const char* box;
    const char* heading;
    const char* headingClass;
  };
  const Category shouting{.id = 77, .displayName = "MISCELLANEOUS", .colorHex = "#8395a7"};
  const Case cases[] = {
      {std::nullopt, "Miscellaneous (Uncategorized)", "Uncategorized Activity: Map It", "sheet-heading-amber"},
      {shouting, "MISCELLANEOUS", "Uncategorized Activity: Map It", "sheet-heading-amber"},
      {kCoding, "Coding", "Reclassify Activity (Create Custom Rule)", "sheet-heading-purple"},
  };
  for (const Case& c : cases) {
    open(session("Code", "main.cc - tovra", c.category));
    EXPECT_NE(text("session-detail-category").find(c.box), std::string::npos) << c.box;
    EXPECT_EQ(text("session-detail-action-heading"), c.heading) << c.box;
    EXPECT_TRUE(findByName(*window, "session-detail-action-heading")->get_style_context()->has_class(c.headingClass)) << c.box;
    EXPECT_EQ(text("session-detail-title"), "Code");
    EXPECT_EQ(text("session-detail-window-title"), "main.cc - tovra");
    EXPECT_EQ(text("session-detail-time-range"), "9:00 AM - 9:10 AM");
    EXPECT_EQ(text("session-detail-duration"), "10m");
    EXPECT_FALSE(saveEnabled()) << "no category chosen yet";
    sheet->close();
    pump();
  }
}

TEST_F(SessionDetailSheetTest, ABrowserSessionIsTitledByItsDomainAndARunningOneIsActiveNow) {
  open(session("Firefox", "GitHub.com | Pull requests", kCoding, /*running=*/true));
  EXPECT_EQ(text("session-detail-title"), "github.com");
  EXPECT_EQ(findByName(*window, "session-detail-window-title"), nullptr);
  EXPECT_EQ(text("session-detail-time-range"), "9:00 AM - Active Now");
  EXPECT_EQ(text("session-detail-duration"), "0s");
}

TEST_F(SessionDetailSheetTest, SavingABrowserSessionWritesTheDomainRuleRefreshesClosesAndToasts) {
  userId = signUp();
  const int before = refreshes();
  open(session("Firefox", "github.com | Pull requests", std::nullopt));
  choose(kShopping);
  save();

  const auto stored = rules();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].userId, userId);
  EXPECT_EQ(stored[0].appName, "Firefox");
  EXPECT_EQ(stored[0].urlDomain, "github.com");
  EXPECT_FALSE(stored[0].windowTitleRegex.has_value());
  ASSERT_NE(stored[0].category, nullptr);
  EXPECT_EQ(stored[0].category->id, kShopping.id);
  EXPECT_EQ(refreshes(), before + 1);
  EXPECT_FALSE(sheet->isOpen());
  EXPECT_FALSE(shown("session-detail-scrim"));
  EXPECT_EQ(text("app-toast-message"), "Activity \"Firefox\" mapped to \"Shopping\"");
}

// A second click before the first save has read the stored rules must not write a second rule.
TEST_F(SessionDetailSheetTest, ADoubleClickOnSaveWritesOneRule) {
  userId = signUp();
  const int before = refreshes();
  open(session("Firefox", "github.com | Pull requests", std::nullopt));
  choose(kShopping);
  auto* button = dynamic_cast<Gtk::Button*>(findByName(*window, "session-detail-save"));
  ASSERT_NE(button, nullptr);
  button->clicked();
  button->clicked();
  settle();
  pump();

  EXPECT_EQ(rules().size(), 1u);
  EXPECT_EQ(refreshes(), before + 1);
}

TEST_F(SessionDetailSheetTest, RemappingReplacesTheUsersRuleAndLeavesPatternAndOtherUsersRules) {
  userId = signUp();
  const std::string earlier = Uuid::v4(), patterned = Uuid::v4(), foreign = Uuid::v4();
  auto coding = std::make_shared<const Category>(kCoding);
  storeRule({.id = patterned, .userId = userId, .appName = "Firefox", .urlDomain = "github.com", .windowTitleRegex = "Pull", .category = coding});
  storeRule({.id = foreign, .userId = "someone-else", .appName = "Firefox", .urlDomain = "github.com", .category = coding});
  storeRule({.id = earlier, .userId = userId, .appName = "FIREFOX", .urlDomain = "GitHub.com", .category = coding});

  open(session("Firefox", "github.com | Issues", kCoding));
  choose(kShopping);
  save();

  const auto stored = rules();
  ASSERT_EQ(stored.size(), 3u);
  for (const TrackingRule& rule : stored) {
    ASSERT_TRUE(rule.id && rule.category);
    if (*rule.id == earlier) {
      EXPECT_EQ(rule.category->id, kShopping.id);
      EXPECT_EQ(rule.appName, "Firefox");
      EXPECT_EQ(rule.urlDomain, "github.com");
    } else {
      EXPECT_TRUE(*rule.id == patterned || *rule.id == foreign) << *rule.id;
      EXPECT_EQ(rule.category->id, kCoding.id) << *rule.id;
    }
  }
}

TEST_F(SessionDetailSheetTest, DoNotTrackDeletesTheApplicationsSessions) {
  userId = signUp();
  const AppSession slack = stored(session("Slack", "general", std::nullopt));
  stored(session("Slack", "random", std::nullopt));
  stored(session("Code", "main.cc", kCoding));
  open(slack);
  choose(kDoNotTrack);
  save();
  EXPECT_EQ(sessionApps(), std::vector<std::string>{"Code"});
  runUntilComplete(graph().read(todaySessionsProvider.future()));
  settle();
  const auto today = graph().read(todaySessionsProvider);
  ASSERT_TRUE(today.hasValue());
  ASSERT_EQ(today.requireValue().size(), 1u);
  EXPECT_EQ(today.requireValue()[0].appName, "Code");
}

// A step that fails stops the save there: the sheet stays open with its choice, and nothing is deleted.
TEST_F(SessionDetailSheetTest, AFailedRuleWriteOrEngineReloadChangesNothingAndKeepsTheSheetOpen) {
  struct Case {
    const char* step;
    const char* sql;
    std::size_t rulesAfter;
  };
  const Case cases[] = {
      {"upsert",
       "CREATE TEMP TRIGGER no_rules BEFORE INSERT ON TrackingRule BEGIN SELECT RAISE(ABORT, 'disk full'); END;",
       0},
      {"initEngine", "DROP TABLE ProjectAssignmentRule", 1},
  };
  userId = signUp();
  const AppSession slack = stored(session("Slack", "general", std::nullopt));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    onRecords(c.sql);
    const int before = refreshes();
    open(slack);
    choose(kDoNotTrack);
    save();
    EXPECT_EQ(rules().size(), c.rulesAfter);
    EXPECT_EQ(refreshes(), before);
    EXPECT_FALSE(toastShown());
    EXPECT_TRUE(sheet->isOpen());
    EXPECT_TRUE(shown("session-detail-sheet"));
    EXPECT_TRUE(saveEnabled());
    EXPECT_NE(choiceText().find("Do Not Track"), std::string::npos);
    EXPECT_EQ(sessionApps(), std::vector<std::string>{"Slack"});
    onRecords("DROP TRIGGER IF EXISTS temp.no_rules");
    sheet->close();
    pump();
  }
  EXPECT_TRUE(logs.has("[TrackingService] Error initializing tracking engine"));
}

TEST_F(SessionDetailSheetTest, WithNobodySignedInASaveWritesNothing) {
  const AppSession slack = stored(session("Slack", "general", std::nullopt));
  const int before = refreshes();
  open(slack);
  choose(kDoNotTrack);
  save();
  EXPECT_TRUE(rules().empty());
  EXPECT_EQ(sessionApps(), std::vector<std::string>{"Slack"});
  EXPECT_EQ(refreshes(), before);
  EXPECT_TRUE(sheet->isOpen());
  EXPECT_FALSE(toastShown());
}

}  // namespace
}  // namespace tovra
