// The import dialog on screen, fed through its model: what shows while loading, after a failure and
// with no cards, one row per card by key, the button enabled by a tick, and the dialog gone after an import.
#include "app/components/calendar/import_dialog.h"

#include <gtest/gtest.h>

#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/dialog.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/components/gtkmm_init.h"
#include "app/providers/calendar/import_dialog_model.h"
#include "app/services/integrations/task_import_exception.h"
#include "tests/components/widget_finder.h"

namespace tovra {
namespace {

using testing::findInAnyWindow;
using testing::pumpUntil;
using Cards = ImportDialogModel::Cards;

class ImportDialogTest : public ::testing::Test {
 protected:
  ImportDialogTest() {
    initGtkmm();
    static Gtk::Window* window = new Gtk::Window();  // one for the suite: the modal dialogs keep it referenced
    if (window->get_child()) window->remove();
    window->add(view);
    testing::showAndWait(*window);
    model = ImportDialogModel::create(
        "github", {[this](models::ExternalTaskCard card) { return importCard(std::move(card)); }, [this] { ++refreshes; }});
    openImportDialog(view, "github", "Import GitHub Issues", model);
  }
  ~ImportDialogTest() override {
    // Cancel, so the dialog lets go of this test's window before it goes.
    if (auto* dialog = dynamic_cast<Gtk::Dialog*>(findInAnyWindow("github-import-dialog")); dialog && dialog->get_visible())
      dialog->response(Gtk::RESPONSE_CANCEL);
    pumpUntil([] { return findInAnyWindow("github-import-dialog") == nullptr; });
  }

  Task<void> importCard(models::ExternalTaskCard card) {
    imported.push_back(card.id);
    co_return;
  }
  std::string labelText(const char* name) {
    auto* label = dynamic_cast<Gtk::Label*>(findInAnyWindow(name));
    return label ? std::string(label->get_text()) : "";
  }

  Gtk::Label view{"calendar"};
  std::shared_ptr<ImportDialogModel> model;
  std::vector<std::string> imported;
  int refreshes = 0;
};

TEST_F(ImportDialogTest, LoadingThenFailureThenEmptyEachShowTheirOwnContent) {
  ASSERT_TRUE(pumpUntil([] { return findInAnyWindow("import-dialog-spinner") != nullptr; }));
  model->setCards(AsyncValue<Cards>::error(std::make_exception_ptr(
      TaskImportException(TaskImportErrorType::api, "GitHub API error 502"))));
  ASSERT_TRUE(pumpUntil([] { return findInAnyWindow("import-dialog-error") != nullptr; }));
  EXPECT_EQ(labelText("import-dialog-error"), "Error: TaskImportException(api): GitHub API error 502");
  EXPECT_EQ(findInAnyWindow("import-dialog-spinner"), nullptr);
  model->setCards(AsyncValue<Cards>::data({}));
  ASSERT_TRUE(pumpUntil([] { return findInAnyWindow("import-dialog-empty") != nullptr; }));
  EXPECT_EQ(labelText("import-dialog-empty"), "No open cards found.");
}

TEST_F(ImportDialogTest, ATickEnablesTheImportAndImportingClosesTheDialog) {
  model->setCards(AsyncValue<Cards>::data({{"octo/app#7", "github", "Crash", std::nullopt, "octo/app"},
                                           {"octo/app#8", "github", "Done already", std::nullopt, "octo/app"}}));
  model->setImportedIds({"octo/app#8"});
  ASSERT_TRUE(pumpUntil([] { return findInAnyWindow("github-card-octo/app#7") != nullptr; }));
  auto* imported8 = dynamic_cast<Gtk::CheckButton*>(findInAnyWindow("github-card-octo/app#8"));
  ASSERT_NE(imported8, nullptr);
  EXPECT_TRUE(imported8->get_active());
  EXPECT_FALSE(imported8->get_sensitive());
  auto* button = dynamic_cast<Gtk::Button*>(findInAnyWindow("github-import-selected"));
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->get_sensitive());

  dynamic_cast<Gtk::CheckButton*>(findInAnyWindow("github-card-octo/app#7"))->set_active(true);
  ASSERT_TRUE(pumpUntil([] {
    auto* b = dynamic_cast<Gtk::Button*>(findInAnyWindow("github-import-selected"));
    return b && b->get_sensitive();
  }));
  dynamic_cast<Gtk::Button*>(findInAnyWindow("github-import-selected"))->clicked();
  ASSERT_TRUE(pumpUntil([] {
    auto* dialog = findInAnyWindow("github-import-dialog");
    return !dialog || !dialog->get_visible();
  }));
  EXPECT_EQ(imported, (std::vector<std::string>{"octo/app#7"}));
  EXPECT_EQ(refreshes, 1);
}

}  // namespace
}  // namespace tovra
