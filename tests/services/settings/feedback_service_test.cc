#include "app/services/settings/feedback_service.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"

namespace tovra {
namespace {

using models::FeedbackCategory;
using models::FeedbackEntry;

// A store that keeps what it is given and stamps a local row key on it, like the repository.
struct FakeStore {
  std::vector<FeedbackEntry> stored;
  bool fail = false;

  FeedbackService::Store store() {
    return [this](FeedbackEntry entry) -> Task<FeedbackEntry> {
      if (fail) throw std::runtime_error("database is locked");
      entry.caskId = static_cast<std::int64_t>(stored.size() + 1);
      stored.push_back(entry);
      co_return entry;
    };
  }
};

Task<FeedbackContext> fixedContext() { co_return FeedbackContext{"2.3.4", "linux", "dev"}; }

class FeedbackServiceTest : public ::testing::Test {
 protected:
  FeedbackService service(std::optional<std::string> userId = "user-1") {
    return FeedbackService(
        store.store(), [userId] { return userId; }, fixedContext, [] { return std::string("0b7e2c1a-6f3d-4c59-9a8e-2d4f6b1c3e5a"); });
  }

  VirtualScheduler clock{DateTime::utc(2024, 3, 5, 9, 30).microsecondsSinceEpoch()};
  ScopedScheduler scoped{clock};
  FakeStore store;
};

TEST_F(FeedbackServiceTest, BlankMessagesAreRefusedBeforeAnythingIsStored) {
  const std::string blanks[] = {"", "   ", "\t\n\r ", "\xC2\xA0\xE2\x80\x83", "\xEF\xBB\xBF "};
  for (const auto& message : blanks) {
    try {
      runUntilComplete(service().submit(FeedbackCategory::bug, true, message));
      ADD_FAILURE() << "accepted [" << message << "]";
    } catch (const ArgumentError& e) {
      EXPECT_EQ(e.name(), "message");
      EXPECT_STREQ(e.what(), "Feedback message must not be empty");
    }
  }
  EXPECT_TRUE(store.stored.empty());
}

TEST_F(FeedbackServiceTest, StoresTheTrimmedMessageWithTheContextWhenAsked) {
  const FeedbackEntry entry =
      runUntilComplete(service().submit(FeedbackCategory::idea, true, "  \n Dark mode for the tray\t\xC2\xA0"));
  ASSERT_EQ(store.stored.size(), 1u);
  EXPECT_EQ(entry.caskId, 1) << "the entry comes back as stored";
  EXPECT_EQ(entry.id, "0b7e2c1a-6f3d-4c59-9a8e-2d4f6b1c3e5a");
  EXPECT_EQ(entry.userId, "user-1");
  EXPECT_EQ(entry.category, "idea");
  EXPECT_EQ(entry.message, "Dark mode for the tray");
  EXPECT_EQ(entry.appVersion, "2.3.4");
  EXPECT_EQ(entry.platform, "linux");
  EXPECT_EQ(entry.environment, "dev");
  ASSERT_TRUE(entry.createdAt.has_value());
  EXPECT_FALSE(entry.createdAt->isUtc()) << "local time, like every record time stamp";
  EXPECT_EQ(entry.createdAt->microsecondsSinceEpoch(), clock.nowMicros());
}

TEST_F(FeedbackServiceTest, WithoutContextOrUserThoseFieldsStayEmpty) {
  const FeedbackEntry entry = runUntilComplete(service(std::nullopt).submit(FeedbackCategory::other, false, "hello"));
  EXPECT_EQ(entry.category, "other");
  EXPECT_EQ(entry.userId, std::nullopt);
  EXPECT_EQ(entry.appVersion, std::nullopt);
  EXPECT_EQ(entry.platform, std::nullopt);
  EXPECT_EQ(entry.environment, std::nullopt);
}

TEST_F(FeedbackServiceTest, StoreFailuresReachTheCaller) {
  store.fail = true;
  EXPECT_THROW(runUntilComplete(service().submit(FeedbackCategory::bug, false, "it broke")), std::runtime_error);
}

TEST_F(FeedbackServiceTest, DefaultsGiveFreshIdsAndNoUserBeforeSignIn) {
  FeedbackService defaults(store.store());
  const FeedbackEntry first = runUntilComplete(defaults.submit(FeedbackCategory::bug, true, "one"));
  const FeedbackEntry second = runUntilComplete(defaults.submit(FeedbackCategory::bug, false, "two"));
  ASSERT_TRUE(first.id && second.id);
  EXPECT_NE(*first.id, *second.id);
  EXPECT_EQ((*first.id)[14], '4') << "version 4: " << *first.id;
  EXPECT_EQ(first.userId, std::nullopt);
  EXPECT_EQ(first.platform, "linux");
  EXPECT_FALSE(first.appVersion.value_or("").empty());
}

TEST(FeedbackContext, EnvironmentIsDevOnlyForABackendOnThisMachine) {
  struct Case {
    const char* url;
    const char* want;
  };
  const Case cases[] = {
      {"http://localhost:54321", "dev"},
      {"http://127.0.0.1:54321", "dev"},  // the local development backend's address
      {"http://[::1]:54321", "dev"},
      {"https://abcd.backend.example.com", "prod"},
      {"https://127.example.com", "prod"},
      {"", "prod"},
  };
  for (const auto& c : cases) EXPECT_EQ(FeedbackContext::environmentForBackendUrl(c.url), c.want) << c.url;
}

}  // namespace
}  // namespace tovra
