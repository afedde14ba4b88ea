// The categories and projects screens over the app's provider graph and the development backend.
#include "app/views/categories_view.h"

#include <gtest/gtest.h>

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <chrono>

#include "app/components/coach_mark_overlay.h"
#include "app/components/dot_chooser.h"
#include "app/components/gtkmm_init.h"
#include "app/components/theme_style.h"
#include "app/core/ids/uuid.h"
#include "app/models/project.h"
#include "app/providers/data_providers.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/tracking/tracking_service.h"
#include "app/views/projects_view.h"
#include "tests/components/widget_finder.h"
#include "tests/providers/provider_graph_fixture.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
using models::AppSession;
using models::Category;
using models::Project;
using models::TrackingRule;
using testing::findAllByName;
using testing::findByName;
using testing::pump;
using testing::settle;

const Category kCoding{.id = 1, .displayName = "Coding", .colorHex = "#10ac84", .isFocusCategory = true};
const Category kShopping{.id = 4, .displayName = "Shopping", .colorHex = "#ff4757"};

class CategoriesViewTest : public testing::ProviderGraphTest {
 protected:
  CategoriesViewTest() {
    initGtkmm();
    theme = std::make_unique<ThemeStyle>();
    configure();
    for (const Category& c : {kCoding, kShopping, Category::builtInMiscellaneous()})
      runUntilComplete(repository().localDatabase().upsert(c));
  }
  ~CategoriesViewTest() override {
    window.reset();
    settle();
  }

  void storeSession(std::string app, std::optional<std::string> title) {
    const DateTime start = DateTime::local(2026, 3, 5, 9, 0);
    runUntilComplete(repository().localDatabase().upsert(AppSession{.id = Uuid::v4(),
                                                                     .userId = userId,
                                                                     .appName = std::move(app),
                                                                     .windowTitle = std::move(title),
                                                                     .startTime = start,
                                                                     .endTime = start + 10min,
                                                                     .durationSeconds = 600}));
  }

  template <class View>
  View* show() {
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(1100, 760);
    auto* overlay = Gtk::make_managed<Gtk::Overlay>();
    auto* view = Gtk::make_managed<View>(graph());
    overlay->add(*view);
    window->add(*overlay);
    testing::showAndWait(*window);
    arrive();
    return view;
  }
  void arrive() { testing::pumpUntilSettled(); }
  template <class W = Gtk::Widget>
  W* named(const std::string& name) {
    return dynamic_cast<W*>(findByName(*window, name));
  }
  std::string text(const std::string& name) {
    auto* label = named<Gtk::Label>(name);
    return label ? label->get_text().raw() : "<none>";
  }
  void click(const std::string& name) {
    auto* button = named<Gtk::Button>(name);
    ASSERT_NE(button, nullptr) << name;
    button->clicked();
    arrive();
  }
  void choose(const std::string& chooser, int index) {
    auto* combo = named<DotChooser>(chooser);
    ASSERT_NE(combo, nullptr) << chooser;
    combo->pick(index);
    arrive();
  }
  // Shown widgets whose name starts with `prefix`.
  int cards(const std::string& prefix) {
    struct Walk {
      static void visit(GtkWidget* widget, gpointer data) {
        auto* self = static_cast<std::pair<const std::string*, int>*>(data);
        const char* name = gtk_widget_get_name(widget);
        if (name && std::string(name).rfind(*self->first, 0) == 0 && gtk_widget_get_mapped(widget)) ++self->second;
        if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), &Walk::visit, data);
      }
    };
    std::pair<const std::string*, int> state{&prefix, 0};
    Walk::visit(GTK_WIDGET(window->gobj()), &state);
    return state.second;
  }
  std::vector<TrackingRule> rules() { return runUntilComplete(repository().get<TrackingRule>(ReadPolicy::localOnly)); }

  std::unique_ptr<ThemeStyle> theme;
  std::string userId = "nobody";
  std::unique_ptr<Gtk::Window> window;
};

TEST_F(CategoriesViewTest, TheTourShowsOnceAndIsRememberedWhenSkipped) {
  auto* view = show<CategoriesView>();
  ASSERT_TRUE(testing::pumpUntil([&] { return view->tour() != nullptr; }));
  EXPECT_EQ(view->tour()->currentIdentifier(), "categories_header");
  view->tour()->skip();
  arrive();
  EXPECT_EQ(preferences->getBool("has_completed_tour_categories"), true);

  window.reset();
  settle();
  auto* again = show<CategoriesView>();
  pump();
  EXPECT_EQ(again->tour(), nullptr);
}

TEST_F(CategoriesViewTest, AnAppsSearchLeavesTheWebsitesUnfiltered) {
  preferences->setBool("has_completed_tour_categories", true);
  storeSession("Code", "main.cc");
  storeSession("VS Code", "x");
  storeSession("Firefox", "github.com | Pull requests");
  storeSession("Firefox", "developer.mozilla.org | Docs");
  auto* view = show<CategoriesView>();
  EXPECT_EQ(cards("app-card-"), 3);
  named<Gtk::Entry>("apps-search-field")->set_text(" CODE ");
  arrive();
  EXPECT_EQ(cards("app-card-"), 2);
  view->showTab("websites");
  arrive();
  EXPECT_EQ(cards("website-card-"), 2);
  EXPECT_EQ(named<Gtk::Entry>("websites-search-field")->get_text(), "");
}

TEST_F(CategoriesViewTest, ARemapFlipsTheBadgeAndAResetFlipsItBack) {
  preferences->setBool("has_completed_tour_categories", true);
  userId = signUp();
  storeSession("Code", "main.cc");
  runUntilComplete(graph().read(trackingServiceProvider)->initEngine());
  show<CategoriesView>();
  EXPECT_EQ(text("app-badge-Code"), "System Default");
  EXPECT_EQ(named("app-reset-Code"), nullptr);
  choose("app-chooser-Code", 0);  // Coding
  ASSERT_TRUE(testing::pumpUntil([&] { settle(); return text("app-badge-Code") == "Custom Override"; }));
  ASSERT_EQ(rules().size(), 1u);
  EXPECT_EQ(rules()[0].appName, "Code");
  EXPECT_EQ(named<DotChooser>("app-chooser-Code")->active(), 0) << "the engine now gives Coding";
  click("app-reset-Code");
  ASSERT_TRUE(testing::pumpUntil([&] { settle(); return text("app-badge-Code") == "System Default"; }));
  EXPECT_TRUE(rules().empty());
}

TEST_F(CategoriesViewTest, TheRuleFormAsksForACategoryThenSavesAndEmpties) {
  preferences->setBool("has_completed_tour_categories", true);
  userId = signUp();
  auto* view = show<CategoriesView>();
  view->showTab("rules");
  arrive();
  named<Gtk::Entry>("rule-form-app-field")->set_text("  Code ");
  click("rule-form-create");
  EXPECT_TRUE(named("rule-form-category-error")->get_mapped());
  EXPECT_TRUE(rules().empty());
  choose("rule-form-category", 1);  // Shopping
  click("rule-form-create");
  ASSERT_TRUE(testing::pumpUntil([&] { settle(); return !rules().empty(); }));
  arrive();
  const auto stored = rules();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].appName, "Code");
  EXPECT_EQ(stored[0].urlDomain, "");
  EXPECT_EQ(stored[0].categoryId, 4);
  EXPECT_EQ(named<Gtk::Entry>("rule-form-app-field")->get_text(), "");
  EXPECT_NE(named("tracking-rule-" + *stored[0].id), nullptr);
}

TEST_F(CategoriesViewTest, AnOverrideStrikesTheBuiltInRuleAndDeletingItRestoresIt) {
  preferences->setBool("has_completed_tour_categories", true);
  userId = signUp();
  const std::string slack = Uuid::v4();
  runUntilComplete(repository().localDatabase().upsert(
      TrackingRule{.id = slack, .appName = "Slack", .category = std::make_shared<const Category>(kShopping), .categoryId = 4}));
  auto* view = show<CategoriesView>();
  view->showTab("rules");
  arrive();
  click("tracking-rule-override-" + slack);
  ASSERT_NE(view->overrideDialog(), nullptr);
  Gtk::Window& dialog = *view->overrideDialog();
  auto* chooser = dynamic_cast<DotChooser*>(findByName(dialog, "override-category"));
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->active(), 1) << "starts on the built-in rule's category";
  chooser->pick(0);
  dynamic_cast<Gtk::Button*>(findByName(dialog, "override-save"))->clicked();
  ASSERT_TRUE(testing::pumpUntil([&] { settle(); return view->overrideDialog() == nullptr; }));
  arrive();
  const auto stored = rules();
  ASSERT_EQ(stored.size(), 2u);
  const auto& mine = stored[0].id == slack ? stored[1] : stored[0];
  EXPECT_EQ(mine.userId, userId);
  EXPECT_FALSE(mine.urlDomain) << "an absent criterion stays absent";
  EXPECT_NEAR(named("tracking-rule-" + slack)->get_opacity(), 0.45, 0.01);
  EXPECT_EQ(named("tracking-rule-override-" + slack), nullptr);

  click("tracking-rule-delete-" + *mine.id);
  ASSERT_TRUE(testing::pumpUntil([&] { settle(); return named("tracking-rule-override-" + slack) != nullptr; }));
  EXPECT_DOUBLE_EQ(named("tracking-rule-" + slack)->get_opacity(), 1.0);
}

TEST_F(CategoriesViewTest, TheProjectDialogSavesANewProjectWithTheDefaultColour) {
  userId = signUp();
  auto* view = show<ProjectsView>();
  click("add-project-button");
  ASSERT_NE(view->projectDialog(), nullptr);
  auto* dialog = view->projectDialog();
  auto* save = dynamic_cast<Gtk::Button*>(findByName(*dialog, "project-save-button"));
  save->clicked();
  pump();
  EXPECT_TRUE(findByName(*dialog, "project-name-error")->get_mapped()) << "a blank name is refused";
  dynamic_cast<Gtk::Entry*>(findByName(*dialog, "project-name-field"))->set_text("  Acme  ");
  dynamic_cast<Gtk::Entry*>(findByName(*dialog, "project-client-field"))->set_text("   ");
  save->clicked();
  arrive();
  auto projects = runUntilComplete(repository().get<Project>(ReadPolicy::localOnly));
  ASSERT_TRUE(testing::pumpUntil([&] {
    settle();
    projects = runUntilComplete(repository().get<Project>(ReadPolicy::localOnly));
    return !projects.empty();
  }));
  EXPECT_EQ(projects[0].displayName, "Acme");
  EXPECT_EQ(projects[0].colorHex, "#4CAF50");
  EXPECT_FALSE(projects[0].clientName);
  EXPECT_FALSE(projects[0].isBillable);
  arrive();
  EXPECT_NE(named("project-card-" + *projects[0].id), nullptr);

  // The rules tab targets it now, and a rule saves.
  view->showTab("rules");
  arrive();
  named<Gtk::Entry>("rule-app-field")->set_text("Figma");
  click("rule-create-button");
  EXPECT_TRUE(named("rule-project-error")->get_mapped()) << "a rule needs a project";
  choose("rule-project-dropdown", 0);
  EXPECT_FALSE(named("rule-project-error")->get_mapped());
  click("rule-create-button");
  std::vector<models::ProjectAssignmentRule> projectRules;
  ASSERT_TRUE(testing::pumpUntil([&] {
    settle();
    projectRules = runUntilComplete(repository().get<models::ProjectAssignmentRule>(ReadPolicy::localOnly));
    return !projectRules.empty();
  }));
  EXPECT_EQ(projectRules[0].projectId, projects[0].id);
  arrive();
  EXPECT_EQ(named<Gtk::Entry>("rule-app-field")->get_text(), "") << "a saved rule empties the form";
  EXPECT_EQ(named<DotChooser>("rule-project-dropdown")->active(), std::nullopt);
}

TEST_F(CategoriesViewTest, AScreensDialogStaysOverTheScreensWindow) {
  userId = signUp();
  auto* view = show<ProjectsView>();
  click("add-project-button");
  ASSERT_NE(view->projectDialog(), nullptr);
  EXPECT_EQ(view->projectDialog()->get_transient_for(), window.get());
}

TEST_F(CategoriesViewTest, WithEveryProjectArchivedTheRulesTabAsksForAProject) {
  userId = signUp();
  runUntilComplete(repository().localDatabase().upsert(
      Project{.id = Uuid::v4(), .userId = userId, .displayName = "Old", .colorHex = "#4CAF50", .archived = true}));
  auto* view = show<ProjectsView>();
  view->showTab("rules");
  arrive();
  EXPECT_FALSE(named("rule-create-button")->get_mapped());
}

}  // namespace
}  // namespace tovra
