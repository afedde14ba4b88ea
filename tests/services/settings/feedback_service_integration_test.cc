// Feedback written through the configured repository to the development backend.
#include "app/services/settings/feedback_service.h"

#include "tests/store/app_repository_fixture.h"

namespace tovra {
namespace {

using models::FeedbackCategory;
using models::FeedbackEntry;

class FeedbackServiceRepositoryTest : public testing::RepositoryTest {
 protected:
  FeedbackService service() { return FeedbackService(FeedbackService::repositoryStore(AppRepository::sharedInstance())); }
};

TEST_F(FeedbackServiceRepositoryTest, TheEntryIsStoredForTheSignedInUserAndReachesTheBackend) {
  configure();
  const std::string userId = signUp();
  const FeedbackEntry entry = runUntilComplete(service().submit(FeedbackCategory::bug, true, " Crash on start "));
  EXPECT_TRUE(entry.caskId.has_value()) << "stored locally first";
  EXPECT_EQ(entry.userId, userId);
  EXPECT_EQ(entry.environment, "dev") << "the built-in backend is the local development one";

  age(std::chrono::seconds(60));
  runUntilComplete(repository().flushOfflineQueue());
  const auto rows = backend.tableRows("feedback_entries");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["id"], *entry.id);
  EXPECT_EQ(rows[0]["user_id"], userId);
  EXPECT_EQ(rows[0]["message"], "Crash on start");
  EXPECT_EQ(rows[0]["category"], "bug");
  EXPECT_EQ(rows[0]["platform"], "linux");
}

TEST_F(FeedbackServiceRepositoryTest, FeedbackIsAcceptedWhileTheBackendIsDown) {
  configure();
  signUp();
  backend.script({"POST", "/rest/v1/feedback_entries", 503, R"({"message":"down"})", -1});
  const FeedbackEntry entry = runUntilComplete(service().submit(FeedbackCategory::idea, false, "Offline idea"));
  EXPECT_TRUE(entry.caskId.has_value());
  EXPECT_TRUE(backend.tableRows("feedback_entries").empty());
  EXPECT_FALSE(jobs().empty()) << "queued for later";
}

}  // namespace
}  // namespace tovra
