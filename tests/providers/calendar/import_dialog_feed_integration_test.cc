// Each of the ten import dialogs' feeds over the provider graph, with every source's importable cards
// stood in: a dialog reads its own source's providers (never a neighbour's), follows them while the feed
// lives and not after, and an import made through it is stored and raises the refresh counter.
#include "app/providers/calendar/import_dialog_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/platform/state/state_provider.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/integrations/asana_providers.h"
#include "app/providers/integrations/github_providers.h"
#include "app/providers/integrations/gmail_providers.h"
#include "app/providers/integrations/importable_card_providers.h"
#include "app/providers/integrations/jira_providers.h"
#include "app/providers/integrations/linear_providers.h"
#include "app/providers/integrations/monday_providers.h"
#include "app/providers/integrations/notion_providers.h"
#include "app/providers/integrations/slack_providers.h"
#include "app/providers/integrations/teams_providers.h"
#include "app/providers/integrations/todoist_providers.h"
#include "app/providers/service_providers.h"
#include "app/providers/theme_state_notifier.h"
#include "app/store/app_repository.h"
#include "tests/providers/provider_graph_fixture.h"

namespace tovra {
namespace {

using models::ExternalTaskCard;
using testing::settle;

// Raised by the test to give every source a second card.
const StateProvider<int> cardCount([](Ref&) { return 1; });

// `count` cards whose ids name the source they came from.
Task<ImportableCards> cardsNaming(Ref ref, std::string source) {
  ImportableCards cards;
  for (int i = 1; i <= ref.watch(cardCount); ++i)
    cards.push_back({source + "-" + std::to_string(i), source, source + " item " + std::to_string(i), std::nullopt,
                     std::nullopt});
  co_return cards;
}

Override standIn(const FutureProvider<ImportableCards>& provider, const char* source) {
  return provider.overrideWith([source](Ref ref) { return cardsNaming(ref, source); });
}

class ImportDialogFeedTest : public testing::ProviderGraphTest {
 protected:
  ImportDialogFeedTest() {
    DataPreferences::setCurrent(DataStoragePreference::offlineOnly);
    configure();
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        engineMessengerProvider.overrideWithValue(messenger),
        sharedPreferencesProvider.overrideWithValue(preferences.get()),
        themePreferencesProvider.overrideWithValue(preferences.get()),
        standIn(githubImportableCardsProvider, "github"),
        standIn(asanaImportableCardsProvider, "asana"),
        standIn(mondayImportableCardsProvider, "monday"),
        standIn(jiraImportableCardsProvider, "jira"),
        standIn(linearImportableCardsProvider, "linear"),
        standIn(todoistImportableCardsProvider, "todoist"),
        standIn(notionImportableCardsProvider, "notion"),
        standIn(slackImportableCardsProvider, "slack"),
        standIn(teamsImportableCardsProvider, "teams"),
        standIn(gmailImportableCardsProvider, "gmail"),
    });
  }

  static std::vector<std::string> rowKeys(const ImportDialogModel& model) {
    std::vector<std::string> keys;
    for (const auto& row : model.rows("Imported")) keys.push_back(row.key + (row.enabled ? "" : " (imported)"));
    return keys;
  }
};

TEST_F(ImportDialogFeedTest, EachDialogShowsItsOwnSourcesCardsAndImportedIds) {
  // One card of every source is linked already.
  for (const ImportDialogSource& source : importDialogSources())
    runUntilComplete(repository().upsert(models::Task{.id = "linked-" + source.providerId,
                                                      .title = "linked",
                                                      .status = "backlog",
                                                      .externalProvider = source.providerId,
                                                      .externalEventId = source.providerId + "-1"}));
  graph().read(cardCount.notifier()).set(2);
  ASSERT_EQ(importDialogSources().size(), 10u);
  for (const ImportDialogSource& source : importDialogSources()) {
    const std::string& id = source.providerId;
    auto feed = ImportDialogFeed::open(graph(), id);
    ASSERT_NE(feed, nullptr) << id;
    settle();
    EXPECT_EQ(rowKeys(*feed->model()),
              (std::vector<std::string>{id + "-card-" + id + "-1 (imported)", id + "-card-" + id + "-2"}));
  }
  EXPECT_EQ(ImportDialogFeed::open(graph(), "trello"), nullptr);  // its cards show in the side panel
}

TEST_F(ImportDialogFeedTest, TheModelFollowsTheProvidersOnlyWhileTheFeedLives) {
  auto feed = ImportDialogFeed::open(graph(), "asana");
  std::shared_ptr<ImportDialogModel> model = feed->model();
  settle();
  EXPECT_EQ(rowKeys(*model), (std::vector<std::string>{"asana-card-asana-1"}));

  graph().read(cardCount.notifier()).set(2);
  settle();
  EXPECT_EQ(rowKeys(*model), (std::vector<std::string>{"asana-card-asana-1", "asana-card-asana-2"}));

  feed.reset();
  graph().read(cardCount.notifier()).set(3);
  settle();
  EXPECT_EQ(rowKeys(*model).size(), 2u);
}

TEST_F(ImportDialogFeedTest, AnImportStoresTheBacklogTaskAndRaisesTheRefreshOnceEvenAfterTheFeedIsGone) {
  auto feed = ImportDialogFeed::open(graph(), "notion");
  std::shared_ptr<ImportDialogModel> model = feed->model();
  settle();
  const int before = graph().read(dashboardRefreshProvider);
  model->setTicked("notion-1", true);
  Task<void> importing = model->importSelected();
  feed.reset();  // the dialog closed while the import is under way
  runUntilComplete(std::move(importing));
  settle();

  const auto tasks = runUntilComplete(repository().get<models::Task>(ReadPolicy::localOnly));
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].externalProvider, "notion");
  EXPECT_EQ(tasks[0].externalEventId, "notion-1");
  EXPECT_EQ(tasks[0].title, "notion item 1");
  EXPECT_EQ(tasks[0].status, "backlog");
  EXPECT_EQ(graph().read(dashboardRefreshProvider), before + 1);
}

}  // namespace
}  // namespace tovra
