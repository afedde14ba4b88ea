// The import dialog's state without widgets: rows, the button's enabling, and the import run with its
// failure in the middle and its refresh after the dialog has gone.
#include "app/providers/calendar/import_dialog_model.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/services/integrations/task_import_exception.h"

namespace tovra {
namespace {

using models::ExternalTaskCard;

class ImportDialogModelTest : public ::testing::Test {
 protected:
  Task<void> importCard(ExternalTaskCard card) {
    if (card.id == failingId) throw std::runtime_error("database is locked");
    imported.push_back(card.id);
    co_return;
  }

  std::shared_ptr<ImportDialogModel> open(ImportDialogModel::Cards cards, std::set<std::string> importedIds = {}) {
    auto model = ImportDialogModel::create(
        "github", {[this](ExternalTaskCard card) { return importCard(std::move(card)); }, [this] { ++refreshes; }});
    model->onClose = [this] { ++closes; };
    model->setCards(AsyncValue<ImportDialogModel::Cards>::data(std::move(cards)));
    model->setImportedIds(std::move(importedIds));
    return model;
  }

  VirtualScheduler scheduler{0};
  ScopedScheduler scoped{scheduler};
  std::vector<std::string> imported;
  std::string failingId;
  int refreshes = 0;
  int closes = 0;
  const ImportDialogModel::Cards three = {{"1", "github", "One", std::nullopt, "octo/app"},
                                          {"2", "github", "Two", std::nullopt, std::nullopt},
                                          {"3", "github", "Three", std::nullopt, std::nullopt}};
};

TEST_F(ImportDialogModelTest, AnImportedCardIsTickedDisabledAndLabelledAndCannotBeUnticked) {
  auto model = open(three, {"2"});
  const auto rows = model->rows("Imported");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].key, "github-card-1");
  EXPECT_EQ(rows[0].subtitle, "octo/app");
  EXPECT_FALSE(rows[0].ticked);
  EXPECT_TRUE(rows[1].ticked);
  EXPECT_FALSE(rows[1].enabled);
  EXPECT_EQ(rows[1].subtitle, "Imported");
  EXPECT_EQ(rows[2].subtitle, "");
  model->setTicked("2", false);
  EXPECT_TRUE(model->rows("Imported")[1].ticked);
  EXPECT_FALSE(model->canImport()) << "an imported card is no selection";
}

TEST_F(ImportDialogModelTest, TheButtonFollowsTheTicksAndAPressImportsOnceInListOrder) {
  auto model = open(three);
  EXPECT_FALSE(model->canImport());
  model->setTicked("3", true);
  EXPECT_TRUE(model->canImport());
  model->setTicked("3", false);
  EXPECT_FALSE(model->canImport());
  model->setTicked("3", true);
  model->setTicked("1", true);
  runUntilComplete(model->importSelected());
  EXPECT_EQ(imported, (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(model->canImport());
  runUntilComplete(model->importSelected());
  EXPECT_EQ(imported.size(), 2u) << "a second press imports nothing";
}

TEST_F(ImportDialogModelTest, CardsGoneOrImportedMeanwhileAreNotImported) {
  auto model = open(three);
  model->setTicked("1", true);
  model->setTicked("2", true);
  model->setTicked("3", true);
  model->setCards(AsyncValue<ImportDialogModel::Cards>::data({three[0], three[1]}));
  model->setImportedIds({"2"});
  runUntilComplete(model->importSelected());
  EXPECT_EQ(imported, (std::vector<std::string>{"1"}));
}

TEST_F(ImportDialogModelTest, AFailureInTheMiddleKeepsTheDialogUsableAndStillRefreshes) {
  auto model = open(three);
  for (const char* id : {"1", "2", "3"}) model->setTicked(id, true);
  failingId = "2";
  runUntilComplete(model->importSelected());
  EXPECT_EQ(imported, (std::vector<std::string>{"1"}));
  EXPECT_EQ(model->errorText(), "Error: database is locked");
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(model->canImport()) << "the button returns for the cards not imported";

  failingId.clear();
  model->setImportedIds({"1"});
  runUntilComplete(model->importSelected());
  EXPECT_EQ(imported, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(closes, 1);
}

TEST_F(ImportDialogModelTest, AnImportEndingAfterTheDialogClosedStillRefreshes) {
  auto model = open(three);
  model->setTicked("1", true);
  Task<void> run = model->importSelected();
  model->detach();
  model.reset();
  runUntilComplete(std::move(run));
  EXPECT_EQ(imported, (std::vector<std::string>{"1"}));
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(closes, 0);
}

TEST_F(ImportDialogModelTest, AFailedListShowsTheFailureInItsPrintedForm) {
  auto model = open({});
  EXPECT_EQ(model->content(), ImportDialogModel::Content::empty);
  model->setCards(AsyncValue<ImportDialogModel::Cards>::error(std::make_exception_ptr(
      TaskImportException(TaskImportErrorType::unauthorized, "GitHub authorization was revoked"))));
  EXPECT_EQ(model->content(), ImportDialogModel::Content::failed);
  EXPECT_EQ(model->errorText(), "Error: TaskImportException(unauthorized): GitHub authorization was revoked");
  EXPECT_TRUE(model->rows("Imported").empty());
}

}  // namespace
}  // namespace tovra
