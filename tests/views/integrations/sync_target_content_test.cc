// What the sync-target dialogs show for each state of their target list.
#include "app/views/integrations/github_sync_target_content.h"
#include "app/views/integrations/trello_sync_target_content.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/services/integrations/task_import_exception.h"

namespace tovra {
namespace {

using Kind = SyncTargetContent::Kind;

TEST(SyncTargetContent, ShowsSpinnerErrorFormEmptyTextOrEntriesKeyedByIdOrFullName) {
  using Boards = AsyncValue<std::vector<TrelloBoardChoice>>;
  const auto refused =
      std::make_exception_ptr(TaskImportException(TaskImportErrorType::api, "Trello API error 500"));
  struct Case {
    const char* name;
    Boards boards;
    Kind kind;
    std::string text;
  };
  const Case cases[] = {
      {"loading", Boards::loading(), Kind::loading, ""},
      {"refused request: the exception's text form", Boards::error(refused), Kind::failed,
       "Error: TaskImportException(api): Trello API error 500"},
      {"other failure: its text", Boards::error(std::make_exception_ptr(std::runtime_error("offline"))), Kind::failed,
       "Error: offline"},
      {"not connected: empty list", Boards::data({}), Kind::empty, "No open boards found"},
  };
  for (const auto& c : cases) {
    const SyncTargetContent content = trelloSyncTargetContent(c.boards, "No open boards found");
    EXPECT_EQ(content.kind, c.kind) << c.name;
    EXPECT_EQ(content.text, c.text) << c.name;
    EXPECT_TRUE(content.entries.empty()) << c.name;
  }

  const SyncTargetContent boards = trelloSyncTargetContent(
      Boards::data({{"l1", "b2", "Roadmap"}, {std::nullopt, "b1", "Roadmap"}}), "No open boards found");
  ASSERT_EQ(boards.kind, Kind::entries);
  ASSERT_EQ(boards.entries.size(), 2u);
  EXPECT_EQ(boards.entries[0].key, "trello-sync-target-b2") << "keyed by id, in the order received";
  EXPECT_EQ(boards.entries[1].key, "trello-sync-target-b1");
  EXPECT_EQ(boards.entries[1].label, "Roadmap");
  EXPECT_EQ(boards.entries[1].index, 1u);

  const SyncTargetContent repos = githubSyncTargetContent(
      AsyncValue<std::vector<std::string>>::data({"ann/site", "org/api"}), "No accessible repositories found");
  ASSERT_EQ(repos.entries.size(), 2u);
  EXPECT_EQ(repos.entries[1].key, "github-sync-target-org/api");
  EXPECT_EQ(repos.entries[1].label, "org/api");
  EXPECT_EQ(githubSyncTargetContent(AsyncValue<std::vector<std::string>>::data({}), "No accessible repositories found").text,
            "No accessible repositories found");
}

}  // namespace
}  // namespace tovra
