// Optimistic task versions: shown in place of the stored task until the stored lists catch up, and
// never left behind as a phantom when the write failed or the task was changed elsewhere after it.
#include "app/services/calendar/optimistic_tasks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tovra {
namespace {

models::Task at(const char* id, int h1, int h2) {
  return models::Task{.id = id, .title = id, .status = "scheduled", .scheduledStart = DateTime::local(2026, 3, 5, h1),
                      .scheduledEnd = DateTime::local(2026, 3, 5, h2)};
}

std::vector<std::string> shown(const OptimisticTasks& o, const std::vector<models::Task>& tasks) {
  std::vector<std::string> out;
  for (const auto& t : o.apply(tasks)) out.push_back(*t.id + "@" + std::to_string(t.scheduledStart->toLocal().hour()));
  return out;
}

TEST(OptimisticTasks, AVersionReplacesTheStoredTaskAndANewCopyIsAdded) {
  OptimisticTasks o;
  const std::vector<models::Task> stored = {at("a", 9, 10), at("b", 11, 12)};
  o.receive(stored);
  o.put(at("a", 14, 15));
  o.put(at("copy", 16, 17));
  EXPECT_EQ(shown(o, stored), (std::vector<std::string>{"a@14", "b@11", "copy@16"}));
}

TEST(OptimisticTasks, EntriesGoOnlyByTheirRules) {
  const std::vector<models::Task> before = {at("a", 9, 10)};
  const struct {
    const char* what;
    bool ended;
    bool failed;
    std::vector<models::Task> next;
    bool kept;
  } cases[] = {
      {"stored with the same times, write ended", true, false, {at("a", 14, 15)}, false},
      {"stored with the same times, write still running", false, false, {at("a", 14, 15)}, true},
      {"write still running, other times arrive", false, false, {at("a", 11, 12)}, true},
      {"write ended, the same old list again", true, false, {at("a", 9, 10)}, true},
      {"write ended, changed elsewhere", true, false, {at("a", 11, 12)}, false},
      {"write failed, the same old list again", true, true, {at("a", 9, 10)}, false},
  };
  for (const auto& c : cases) {
    OptimisticTasks o;
    o.receive(before);
    const auto write = o.put(at("a", 14, 15));
    if (c.ended) o.writeEnded(write, c.failed);
    o.receive(c.next);
    EXPECT_EQ(o.empty(), !c.kept) << c.what;
  }
}

// A push may fail after the save stood: a moved block must not jump back, nor a dropped copy vanish
// (dropped again, it would be stored twice), before the stored list says what stood.
TEST(OptimisticTasks, AFailedWriteKeepsItsBlockUntilTheNextListShowsWhatWasStored) {
  const struct {
    const char* what;
    models::Task version;
    std::vector<models::Task> next;
    std::vector<std::string> shownAfter;
  } cases[] = {
      {"a move: the save stood, the push failed", at("a", 14, 15), {at("a", 14, 15)}, {"a@14"}},
      {"a move: the save failed", at("a", 14, 15), {at("a", 9, 10)}, {"a@9"}},
      {"a copy: the save stood, the push failed", at("copy", 14, 15), {at("a", 9, 10), at("copy", 14, 15)}, {"a@9", "copy@14"}},
      {"a copy: the save failed", at("copy", 14, 15), {at("a", 9, 10)}, {"a@9"}},
  };
  for (const auto& c : cases) {
    OptimisticTasks o;
    const std::vector<models::Task> before = {at("a", 9, 10)};
    o.receive(before);
    const auto write = o.put(c.version);
    const std::vector<std::string> drawn = shown(o, before);
    o.writeEnded(write, true);
    EXPECT_EQ(shown(o, before), drawn) << c.what;  // nothing moves until the stored list comes
    o.receive(c.next);
    EXPECT_TRUE(o.empty()) << c.what;
    EXPECT_EQ(shown(o, c.next), c.shownAfter) << c.what;
  }
}

// Drag 09:00 -> 14:00 and at once -> 16:00: each write keeps its own block, so the end of the first and
// the list it stored never pull the block back to 14:00 while the second runs; nor does a list from
// before a write (a provider handing out its old list again while it reloads).
TEST(OptimisticTasks, EachWriteKeepsItsBlockUntilItsOwnWriteIsDone) {
  const std::vector<models::Task> old = {at("a", 9, 10), at("b", 11, 12)};
  const std::vector<models::Task> oldOtherChanged = {at("a", 9, 10), at("b", 13, 14)};
  const std::vector<models::Task> first = {at("a", 14, 15), at("b", 11, 12)};
  const std::vector<models::Task> second = {at("a", 16, 17), at("b", 11, 12)};
  enum Step { endFirst, endSecond, failSecond };
  struct Event {
    std::optional<Step> step;
    std::vector<models::Task> list;  // handed in after the step
    const char* wantA;               // where a is drawn then
  };
  const struct {
    const char* what;
    std::vector<Event> events;
  } cases[] = {
      {"the first write ends and its list arrives",
       {{endFirst, first, "a@16"}, {endSecond, first, "a@16"}, {std::nullopt, second, "a@16"}}},
      {"the second write ends before the first's list arrives",
       {{endFirst, old, "a@16"}, {endSecond, old, "a@16"}, {std::nullopt, first, "a@16"}, {std::nullopt, second, "a@16"}}},
      {"the old list again, another task changed in it",
       {{endFirst, oldOtherChanged, "a@16"}, {endSecond, oldOtherChanged, "a@16"}, {std::nullopt, second, "a@16"}}},
      {"the second write fails after the first stood", {{endFirst, first, "a@16"}, {failSecond, first, "a@14"}}},
  };
  for (const auto& c : cases) {
    OptimisticTasks o;
    o.receive(old);
    const auto w1 = o.put(at("a", 14, 15));
    const auto w2 = o.put(at("a", 16, 17));
    ASSERT_EQ(shown(o, old).front(), "a@16") << c.what;
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      const Event& e = c.events[i];
      if (e.step == endFirst) o.writeEnded(w1, false);
      if (e.step == endSecond) o.writeEnded(w2, false);
      if (e.step == failSecond) o.writeEnded(w2, true);
      o.receive(e.list);
      EXPECT_EQ(shown(o, e.list).front(), e.wantA) << c.what << ", step " << i;
    }
    EXPECT_TRUE(o.empty()) << c.what;
  }
}

}  // namespace
}  // namespace tovra
