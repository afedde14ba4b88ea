// Optimistic task versions: shown in place of the stored task until the stored lists catch up, and
// never left behind as a phantom when the write failed or the task was changed elsewhere after it.
#include "app/services/calendar/optimistic_tasks.h"

#include <gtest/gtest.h>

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
      {"stored with the same times", false, false, {at("a", 14, 15)}, false},
      {"write still running, other times arrive", false, false, {at("a", 11, 12)}, true},
      {"write ended, the same old list again", true, false, {at("a", 9, 10)}, true},
      {"write ended, changed elsewhere", true, false, {at("a", 11, 12)}, false},
      {"write failed, the same old list again", true, true, {at("a", 9, 10)}, false},
  };
  for (const auto& c : cases) {
    OptimisticTasks o;
    o.receive(before);
    o.put(at("a", 14, 15));
    if (c.ended) o.writeEnded("a", c.failed);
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
    o.put(c.version);
    const std::vector<std::string> drawn = shown(o, before);
    o.writeEnded(*c.version.id, true);
    EXPECT_EQ(shown(o, before), drawn) << c.what;  // nothing moves until the stored list comes
    o.receive(c.next);
    EXPECT_TRUE(o.empty()) << c.what;
    EXPECT_EQ(shown(o, c.next), c.shownAfter) << c.what;
  }
}

}  // namespace
}  // namespace tovra
