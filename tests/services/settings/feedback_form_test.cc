// The feedback panel's form: a blank message never reaches the service, a failure keeps the choices
// and shows the failure text, a success shows the confirmation.
#include "app/services/settings/feedback_form.h"

#include <gtest/gtest.h>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/services/settings/feedback_service.h"
#include "tests/support/log_capture.h"

namespace tovra {
namespace {

using models::FeedbackCategory;
using models::FeedbackEntry;

class FeedbackFormTest : public ::testing::Test {
 protected:
  std::shared_ptr<FeedbackService> service() {
    return std::make_shared<FeedbackService>(
        [this](FeedbackEntry entry) -> Task<FeedbackEntry> {
          if (fail) throw std::runtime_error("disk full");
          stored.push_back(entry);
          co_return entry;
        },
        [] { return std::optional<std::string>("user-1"); },
        []() -> Task<FeedbackContext> { co_return FeedbackContext{"1.4.0", "linux", "dev"}; });
  }

  VirtualScheduler clock{DateTime::utc(2026, 3, 5, 9, 30).microsecondsSinceEpoch()};
  ScopedScheduler scoped{clock};
  std::vector<FeedbackEntry> stored;
  bool fail = false;
  std::shared_ptr<FeedbackForm> form = std::make_shared<FeedbackForm>();
};

TEST_F(FeedbackFormTest, ABlankMessageShowsTheValidationTextAndCallsNoService) {
  EXPECT_EQ(form->category, FeedbackCategory::bug);
  EXPECT_TRUE(form->includeContext);
  for (const char* blank : {"", "  ", "\n\n\t"}) {
    runUntilComplete(form->submit(service(), blank));
    EXPECT_EQ(form->error(), "Please enter a message before submitting.") << blank;
  }
  EXPECT_TRUE(stored.empty());
  EXPECT_FALSE(form->submitted());
}

TEST_F(FeedbackFormTest, AFailureKeepsTheChoicesAndShowsTheFailureText) {
  testing::LogCapture logs;
  form->category = FeedbackCategory::idea;
  form->includeContext = false;
  fail = true;
  runUntilComplete(form->submit(service(), "Dark mode for the tray"));
  EXPECT_EQ(form->error(), "Couldn't submit feedback. Please try again.");
  EXPECT_FALSE(form->submitting());
  EXPECT_FALSE(form->submitted());
  EXPECT_EQ(form->category, FeedbackCategory::idea);
  EXPECT_FALSE(form->includeContext);
  EXPECT_TRUE(logs.has("[FeedbackPanel] Feedback submission failed | disk full"));

  fail = false;
  runUntilComplete(form->submit(service(), "  Dark mode for the tray \n"));
  EXPECT_TRUE(form->submitted());
  EXPECT_FALSE(form->error().has_value());
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].category, "idea");
  EXPECT_EQ(stored[0].message, "Dark mode for the tray");
  // Context off: nothing about the app goes along.
  EXPECT_FALSE(stored[0].appVersion.has_value());
  EXPECT_FALSE(stored[0].platform.has_value());
  EXPECT_FALSE(stored[0].environment.has_value());
}

}  // namespace
}  // namespace tovra
