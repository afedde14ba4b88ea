#include "app/services/tasks/record_range_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/models/task.h"

namespace tovra {
namespace {

using models::Task;

const DateTime kDay = DateTime::fromMicrosecondsSinceEpoch(1'750'197'600'000'000);
const DateTime kNextDay = kDay + std::chrono::hours(24);

std::vector<Task> named(const std::string& id) { return {Task{.id = id, .title = id, .status = "scheduled"}}; }

std::string idOf(const std::optional<std::vector<Task>>& tasks) {
  if (!tasks) return "<none>";
  return tasks->empty() ? "<empty>" : tasks->front().id.value_or("?");
}

TEST(RecordRangeView, ARangeIsGivenOutOnlyWhileNoWriteHasFinishedSinceItsReadBegan) {
  RecordRangeView<Task> view;
  view.keep(kDay, kNextDay, 5, named("read-at-5"));
  EXPECT_EQ(idOf(view.find(kDay, kNextDay, 5)), "read-at-5");
  EXPECT_EQ(idOf(view.find(kDay, kNextDay, 6)), "<none>");  // a write finished since
}

TEST(RecordRangeView, AReadBegunBeforeALaterOneNeverReplacesIt) {
  RecordRangeView<Task> view;
  view.keep(kDay, kNextDay, 7, named("newer"));
  view.keep(kDay, kNextDay, 6, named("older"));  // finished last, began before a write the newer saw
  EXPECT_EQ(idOf(view.find(kDay, kNextDay, 7)), "newer");
  EXPECT_EQ(idOf(view.find(kDay, kNextDay, 6)), "<none>");
}

TEST(RecordRangeView, RangesAreMatchedExactlyAndTheOldestGoesFirst) {
  RecordRangeView<Task> view;
  const DateTime shortDayEnd = kDay + std::chrono::hours(23);
  view.keep(kDay, shortDayEnd, 1, named("23 hours"));
  EXPECT_EQ(idOf(view.find(kDay, kNextDay, 1)), "<none>");
  EXPECT_EQ(idOf(view.find(kDay, shortDayEnd + std::chrono::microseconds(1), 1)), "<none>");
  for (int day = 1; day < static_cast<int>(view.maxRanges()); ++day)
    view.keep(kDay + std::chrono::hours(24 * day), kNextDay + std::chrono::hours(24 * day), 1, named(std::to_string(day)));
  EXPECT_EQ(idOf(view.find(kDay, shortDayEnd, 1)), "23 hours");
  view.keep(kDay - std::chrono::hours(24), kDay, 1, named("one more"));
  EXPECT_EQ(idOf(view.find(kDay, shortDayEnd, 1)), "<none>");
  EXPECT_EQ(idOf(view.find(kDay - std::chrono::hours(24), kDay, 1)), "one more");
  EXPECT_EQ(idOf(view.find(kDay + std::chrono::hours(24), kNextDay + std::chrono::hours(24), 1)), "1");
}

}  // namespace
}  // namespace tovra
