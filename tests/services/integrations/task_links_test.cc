// What a sync writes when it sets or clears a task's link.
#include "app/services/integrations/task_links.h"

#include <gtest/gtest.h>

namespace tovra {
namespace {

TEST(TaskLinks, AGoneItemUnlinksItsTaskAndOnlyAnOpenOneGoesBackToTheBacklog) {
  const DateTime nine = DateTime::local(2026, 3, 4, 9, 0), ten = DateTime::local(2026, 3, 4, 10, 0);
  const struct {
    const char* status;
    const char* wantStatus;
    bool keepsWindow;
  } cases[] = {
      {"scheduled", "backlog", false},
      {"backlog", "backlog", false},
      {"completed", "completed", true},  // done yesterday, cancelled today: still done
  };
  for (const auto& c : cases) {
    const models::Task linked{.id = "t", .title = "Standup", .status = c.status, .scheduledStart = nine,
                              .scheduledEnd = ten, .completedAt = ten, .externalProvider = "apple_calendar",
                              .externalEventId = "e1", .externalAccountId = "acc", .externalSyncedAt = nine};
    const models::Task gone = task_links::unlinkedItemGone(linked);
    EXPECT_EQ(gone.status, c.wantStatus) << c.status;
    EXPECT_EQ(gone.scheduledStart, c.keepsWindow ? std::optional<DateTime>(nine) : std::nullopt) << c.status;
    EXPECT_EQ(gone.scheduledEnd, c.keepsWindow ? std::optional<DateTime>(ten) : std::nullopt) << c.status;
    EXPECT_EQ(gone.completedAt, ten) << c.status;
    EXPECT_FALSE(gone.externalProvider || gone.externalEventId || gone.externalSyncedAt) << c.status;
    EXPECT_EQ(gone.externalAccountId, "acc") << c.status;
  }
}

}  // namespace
}  // namespace tovra
