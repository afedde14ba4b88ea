// The calendar screen's import dialogs on a real display over the provider graph, with the importable
// cards stood in: the dialog follows its cards provider while open, marks what is imported already, and
// an import stores the backlog task, closes the dialog and refreshes what the next opening shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/dialog.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include "app/components/gtkmm_init.h"
#include "app/core/async/completer.h"
#include "app/platform/state/state_provider.h"
#include "app/providers/calendar/calendar_providers.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/integrations/github_providers.h"
#include "app/providers/integrations/importable_card_providers.h"
#include "app/providers/service_providers.h"
#include "app/providers/theme_state_notifier.h"
#include "app/services/integrations/task_import_exception.h"
#include "app/store/app_repository.h"
#include "app/views/calendar_view.h"
#include "tests/components/widget_finder.h"
#include "tests/providers/provider_graph_fixture.h"

namespace tovra {
namespace {

using models::ExternalTaskCard;
using testing::findInAnyWindow;
using testing::pumpUntil;
using testing::settle;

enum class Stage { loading, failed, empty, cards };
const StateProvider<Stage> cardsStage([](Ref&) { return Stage::loading; });

const ImportableCards kCards = {
    {"octo/app#7", "github", "Crash on start", std::string("Stack trace attached"), std::string("octo/app")},
    {"octo/app#8", "github", "Flaky upload", std::nullopt, std::string("octo/app")},
};

// GitHub's cards by the test's stage; loading waits on `pending`.
Task<ImportableCards> stagedCards(Ref ref, Completer<ImportableCards> pending) {
  switch (ref.watch(cardsStage)) {
    case Stage::loading:
      co_return co_await pending.future();
    case Stage::failed:
      throw TaskImportException(TaskImportErrorType::unauthorized, "GitHub is not connected");
    case Stage::empty:
      co_return ImportableCards{};
    case Stage::cards:
      break;
  }
  co_return kCards;
}

class CalendarImportDialogTest : public testing::ProviderGraphTest {
 protected:
  CalendarImportDialogTest() {
    initGtkmm();
    DataPreferences::setCurrent(DataStoragePreference::offlineOnly);
    configure();
    auto pending = _pending;
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        sharedPreferencesProvider.overrideWithValue(preferences.get()),
        themePreferencesProvider.overrideWithValue(preferences.get()),
        taskSyncIntegrationsProvider.overrideWithValue(std::vector<std::shared_ptr<TaskSyncIntegration>>{}),
        connectedTaskSourcesProvider.overrideWith([](Ref&) { return std::vector<std::string>{"github"}; }),
        githubImportableCardsProvider.overrideWith([pending](Ref ref) { return stagedCards(ref, pending); }),
    });
  }
  ~CalendarImportDialogTest() override {
    auto* dialog = dynamic_cast<Gtk::Dialog*>(findInAnyWindow("github-import-dialog"));
    if (dialog && dialog->get_visible()) dialog->response(Gtk::RESPONSE_CANCEL);
    pumpUntil([] { return findInAnyWindow("github-import-dialog") == nullptr; });
    _pending.complete(ImportableCards{});
    window.reset();
    settle();
  }

  void setStage(Stage stage) {
    graph().read(cardsStage.notifier()).set(stage);
    arrive();
  }
  void showCalendar() {
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(1280, 760);
    auto* overlay = Gtk::make_managed<Gtk::Overlay>();
    overlay->add(*Gtk::make_managed<CalendarView>(graph()));
    window->add(*overlay);
    testing::showAndWait(*window);
    arrive();
  }
  void arrive() { testing::pumpUntilSettled(); }
  void openGithubDialog() {
    auto* button = dynamic_cast<Gtk::Button*>(testing::findByName(*window, "import-from-github-button"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->get_mapped());
    button->clicked();
    ASSERT_TRUE(pumpUntil([] {
      Gtk::Widget* dialog = findInAnyWindow("github-import-dialog");
      return dialog && dialog->get_mapped();
    }));
    arrive();
  }
  bool dialogOpen() {
    Gtk::Widget* dialog = findInAnyWindow("github-import-dialog");
    return dialog && dialog->get_visible();
  }
  static std::string label(const std::string& name) {
    auto* label = dynamic_cast<Gtk::Label*>(findInAnyWindow(name));
    return label ? std::string(label->get_text()) : "(none)";
  }
  // "title | subtitle" of a card row.
  static std::string rowText(Gtk::CheckButton& row) {
    std::string out;
    for (Gtk::Widget* line : dynamic_cast<Gtk::Container*>(row.get_child())->get_children())
      out += (out.empty() ? "" : " | ") + std::string(dynamic_cast<Gtk::Label*>(line)->get_text());
    return out;
  }
  static Gtk::CheckButton* row(const std::string& cardId) {
    return dynamic_cast<Gtk::CheckButton*>(findInAnyWindow("github-card-" + cardId));
  }
  static Gtk::Button* importButton() { return dynamic_cast<Gtk::Button*>(findInAnyWindow("github-import-selected")); }

  std::vector<models::Task> stored() { return runUntilComplete(repository().get<models::Task>(ReadPolicy::localOnly)); }
  void storeLinked(const char* id, const char* cardId) {
    runUntilComplete(repository().upsert(models::Task{
        .id = id, .title = id, .status = "backlog", .externalProvider = "github", .externalEventId = cardId}));
  }

  std::unique_ptr<Gtk::Window> window;

 private:
  Completer<ImportableCards> _pending;
};

TEST_F(CalendarImportDialogTest, TheOpenDialogFollowsItsCardsFromSpinnerToErrorToEmptyToRows) {
  storeLinked("linked", "octo/app#8");
  showCalendar();
  openGithubDialog();
  EXPECT_NE(findInAnyWindow("import-dialog-spinner"), nullptr);
  EXPECT_FALSE(importButton()->get_sensitive());

  setStage(Stage::failed);
  EXPECT_EQ(label("import-dialog-error"), "Error: TaskImportException(unauthorized): GitHub is not connected");
  EXPECT_EQ(findInAnyWindow("import-dialog-spinner"), nullptr);

  setStage(Stage::empty);
  EXPECT_EQ(label("import-dialog-empty"), "No open cards found.");
  EXPECT_EQ(findInAnyWindow("import-dialog-error"), nullptr);

  setStage(Stage::cards);
  ASSERT_NE(row("octo/app#7"), nullptr);
  ASSERT_NE(row("octo/app#8"), nullptr);
  EXPECT_EQ(rowText(*row("octo/app#7")), "Crash on start | octo/app");
  EXPECT_FALSE(row("octo/app#7")->get_active());
  // Linked to a stored task already: ticked, fixed and marked.
  EXPECT_EQ(rowText(*row("octo/app#8")), "Flaky upload | Imported");
  EXPECT_TRUE(row("octo/app#8")->get_active());
  EXPECT_FALSE(row("octo/app#8")->get_sensitive());
  EXPECT_EQ(findInAnyWindow("import-dialog-empty"), nullptr);
}

TEST_F(CalendarImportDialogTest, ATickedCardImportsIntoTheBacklogAndTheNextOpeningShowsItImported) {
  storeLinked("linked", "octo/app#8");
  graph().read(cardsStage.notifier()).set(Stage::cards);
  showCalendar();
  const int refreshesBefore = graph().read(dashboardRefreshProvider);
  openGithubDialog();
  ASSERT_NE(row("octo/app#7"), nullptr);
  EXPECT_FALSE(importButton()->get_sensitive());

  row("octo/app#7")->set_active(true);
  ASSERT_TRUE(pumpUntil([] { return importButton()->get_sensitive(); }));
  importButton()->clicked();
  ASSERT_TRUE(pumpUntil([&] { return !dialogOpen(); }));
  arrive();

  std::vector<models::Task> linked;
  for (const models::Task& task : stored())
    if (task.externalProvider == "github") linked.push_back(task);
  ASSERT_EQ(linked.size(), 2u);  // the one stored before, and the new one; #8 not a second time
  const models::Task& made = linked[0].externalEventId == "octo/app#7" ? linked[0] : linked[1];
  EXPECT_EQ(made.externalEventId, "octo/app#7");
  EXPECT_EQ(made.title, "Crash on start");
  EXPECT_EQ(made.notes, "Stack trace attached");
  EXPECT_EQ(made.status, "backlog");
  EXPECT_EQ(graph().read(dashboardRefreshProvider), refreshesBefore + 1);

  // A new dialog, with the imported ids read again after the refresh.
  openGithubDialog();
  ASSERT_NE(row("octo/app#7"), nullptr);
  EXPECT_EQ(rowText(*row("octo/app#7")), "Crash on start | Imported");
  EXPECT_FALSE(row("octo/app#7")->get_sensitive());
  EXPECT_FALSE(importButton()->get_sensitive());
}

}  // namespace
}  // namespace tovra
