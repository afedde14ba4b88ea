// Block rows computed from sessions alone: pieces, keys, switches per local day, and the time that
// sessions of a neighbouring day lend to the covered blocks.
#include "app/services/sessions/block_rows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/models/user_category_setting.h"
#include "app/services/categories/effective_categories.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using models::AppSession;
using models::Category;
using models::Project;
using models::UserCategorySetting;

const std::string kUser = "user-1";
constexpr std::int64_t kCoding = 1;  // focus: Deep Work
constexpr std::int64_t kEmail = 2;   // work: Operations
constexpr std::int64_t kSocial = 3;  // Personal
constexpr std::int64_t kMisc = Category::kMiscellaneousId;

// A wall-clock time in Berlin, 2026.
struct Local {
  int month, day, hour = 0, minute = 0, second = 0;
  DateTime at() const { return DateTime::local(2026, month, day, hour, minute, second); }
};

// "03-05 23:45": a block by its local start.
std::string blockName(const DateTime& block) {
  const CivilFields f = block.toLocal().fields();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d", f.month, f.day, f.hour, f.minute);
  return text;
}

struct Session {
  const char* app;
  std::optional<std::int64_t> category;  // none: the default category
  Local start;
  std::int64_t seconds;
  const char* title = nullptr;
  const char* project = nullptr;
  const char* user = "user-1";
};

using CategoryRows = std::map<std::string, std::pair<std::int64_t, std::int64_t>>;  // "block/category" -> seconds, switches
using Seconds = std::map<std::string, std::int64_t>;

struct Case {
  const char* name;
  Local day;
  std::vector<Session> sessions;
  CategoryRows categories;
  Seconds apps;  // "block/app/domain/category"
  Seconds projects = {};  // "block/project"
  std::vector<Session> removed = {};
  std::optional<Seconds> totals = {};  // "block" -> seconds, when the case is about them
  std::set<std::string> removedKeys = {};  // "block/app/domain/category"
  bool emailIsFocus = false;  // the user's own setting for the e-mail category
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class BlockRowsTest : public ::testing::TestWithParam<Case> {
 protected:
  testing::ScopedTimeZone tz{"Europe/Berlin"};
};

AppSession toSession(const Session& s, const std::map<std::int64_t, CategoryPtr>& categories,
                     const std::map<std::string, std::shared_ptr<const Project>>& projects) {
  AppSession session{.userId = s.user, .appName = s.app, .startTime = s.start.at()};
  if (s.title) session.windowTitle = s.title;
  if (s.category) session.category = categories.at(*s.category);
  if (s.project) {
    auto found = projects.find(s.project);
    if (found != projects.end())
      session.project = found->second;
    else
      session.projectId = s.project;
  }
  session.endTime = session.startTime + std::chrono::seconds(s.seconds);
  session.durationSeconds = s.seconds;
  return session;
}

TEST_P(BlockRowsTest, CountsEveryCoveredBlockFromTheSessionsThatOverlapIt) {
  const Case& c = GetParam();
  std::vector<Category> categoryList = {
      {.id = kCoding, .displayName = "Coding", .colorHex = "#111111", .isFocusCategory = true},
      {.id = kEmail, .displayName = "Email", .colorHex = "#222222", .isWorkCategory = true},
      {.id = kSocial, .displayName = "Social", .colorHex = "#333333"},
      {.id = kMisc, .displayName = "Miscellaneous", .colorHex = "#8395a7"},
  };
  std::map<std::int64_t, CategoryPtr> categories;
  BlockRowsInput input{.userId = kUser};
  for (const Category& category : categoryList) {
    input.categories.push_back(std::make_shared<const Category>(category));
    categories[*category.id] = input.categories.back();
  }
  std::map<std::string, std::shared_ptr<const Project>> projects{
      {"p-1", std::make_shared<const Project>(Project{.id = "p-1", .userId = kUser, .displayName = "Launch"})}};
  for (const auto& [id, project] : projects) input.projects[id] = project;
  std::vector<UserCategorySetting> settings;
  if (c.emailIsFocus) settings.push_back({.id = "s-1", .userId = kUser, .categoryId = kEmail, .isFocusCategory = true});
  input.effectiveCategories = resolveEffectiveCategories(categoryList, settings);
  for (const Session& s : c.sessions) input.sessions.push_back(toSession(s, categories, projects));
  for (const Session& s : c.removed) input.removedSessions.push_back(toSession(s, categories, projects));
  input.range = coveredRangeOfDay(c.day.at(), input.sessions, input.removedSessions);

  const BlockRows rows = computeBlockRows(input);

  CategoryRows categoryRows;
  for (const auto& fresh : rows.categoryRows)
    categoryRows[blockName(fresh.row.hour) + "/" + std::to_string(*fresh.row.categoryId)] = {fresh.row.durationSeconds,
                                                                                              fresh.row.switchCount};
  Seconds appRows;
  for (const auto& fresh : rows.appRows)
    appRows[blockName(fresh.row.hour) + "/" + fresh.row.appName + "/" + fresh.row.urlDomain.value_or("") + "/" +
            std::to_string(*fresh.row.categoryId)] = fresh.row.durationSeconds;
  Seconds projectRows;
  for (const auto& fresh : rows.projectRows)
    projectRows[blockName(fresh.row.hour) + "/" + *fresh.row.projectId] = fresh.row.durationSeconds;
  EXPECT_EQ(categoryRows, c.categories);
  EXPECT_EQ(appRows, c.apps);
  EXPECT_EQ(projectRows, c.projects);
  if (c.totals) {
    Seconds totals;
    for (const auto& [block, seconds] : rows.blockTotals)
      totals[blockName(DateTime::fromMicrosecondsSinceEpoch(block, true))] = seconds;
    EXPECT_EQ(totals, *c.totals);
  }
  std::set<std::string> removedKeys;
  for (const RemovedAppKey& key : rows.removedAppKeys)
    removedKeys.insert(blockName(DateTime::fromMicrosecondsSinceEpoch(key.blockMicros, true)) + "/" + key.app.appName +
                       "/" + key.app.domain + "/" + std::to_string(key.app.categoryId));
  EXPECT_EQ(removedKeys, c.removedKeys);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockRowsTest,
    ::testing::Values(
        Case{"a session of the day before lends its time after midnight and starts no switch",
             {3, 6},
             {{"Chat", kSocial, {3, 5, 23, 50}, 1200}, {"Code", kCoding, {3, 6, 0, 10}, 240}, {"Mail", kEmail, {3, 6, 0, 14}, 60}},
             {{"03-06 00:00/3", {600, 0}}, {"03-06 00:00/1", {240, 0}}, {"03-06 00:00/2", {60, 1}}},
             {{"03-06 00:00/Chat//3", 600}, {"03-06 00:00/Code//1", 240}, {"03-06 00:00/Mail//2", 60}}},
        Case{"the day's last session reaches into the next day's first block, which counts every session there",
             {3, 5},
             {{"Code", kCoding, {3, 5, 23, 50}, 1200},
              {"Mail", kEmail, {3, 6, 0, 10}, 240},   // first of its day: no switch
              {"Chat", kSocial, {3, 6, 0, 14}, 120},  // a switch; its second minute lies past the covered blocks
              {"Late", kSocial, {3, 6, 9, 0}, 60}},   // not covered
             {{"03-05 23:45/1", {600, 0}}, {"03-06 00:00/1", {600, 0}}, {"03-06 00:00/2", {240, 0}}, {"03-06 00:00/3", {60, 1}}},
             {{"03-05 23:45/Code//1", 600}, {"03-06 00:00/Code//1", 600}, {"03-06 00:00/Mail//2", 240}, {"03-06 00:00/Chat//3", 60}}},
        Case{"a change of group is a switch in the start block, after any gap; ignored sessions break nothing",
             {3, 5},
             {{"Code", kCoding, {3, 5, 9, 0}, 240},
              {"Blip", kEmail, {3, 5, 9, 4}, 0},  // shorter than a second
              {"Code", kCoding, {3, 5, 9, 5}, 300},
              {"Mail", kEmail, {3, 5, 9, 20}, 300},
              {"Chat", kSocial, {3, 5, 11, 30}, 300},
              {"Unknown", std::nullopt, {3, 5, 11, 40}, 300},  // the default category
              {"Else", kEmail, {3, 5, 9, 10}, 60, nullptr, nullptr, "user-2"}},
             {{"03-05 09:00/1", {540, 0}}, {"03-05 09:15/2", {300, 1}}, {"03-05 11:30/3", {300, 1}}, {"03-05 11:30/9", {300, 1}}},
             {{"03-05 09:00/Code//1", 540}, {"03-05 09:15/Mail//2", 300}, {"03-05 11:30/Chat//3", 300}, {"03-05 11:30/Unknown//9", 300}}},
        Case{"the user's own settings decide the group",
             {3, 5},
             {{"Code", kCoding, {3, 5, 9, 0}, 300}, {"Mail", kEmail, {3, 5, 9, 5}, 300}},
             {{"03-05 09:00/1", {300, 0}}, {"03-05 09:00/2", {300, 0}}},
             {{"03-05 09:00/Code//1", 300}, {"03-05 09:00/Mail//2", 300}},
             {},
             {},
             {},
             {},
             /*emailIsFocus=*/true},
        Case{"pieces per block, web domains, and only projects stored locally",
             {3, 5},
             {{"Firefox", kSocial, {3, 5, 9, 10, 30}, 1770, "github.com - Firefox", "p-1"},
              {"Code", kCoding, {3, 5, 10, 0}, 60, "main.cc", "p-ghost"}},
             {{"03-05 09:00/3", {270, 0}}, {"03-05 09:15/3", {900, 0}}, {"03-05 09:30/3", {600, 0}}, {"03-05 10:00/1", {60, 1}}},
             {{"03-05 09:00/Firefox/github.com/3", 270},
              {"03-05 09:15/Firefox/github.com/3", 900},
              {"03-05 09:30/Firefox/github.com/3", 600},
              {"03-05 10:00/Code//1", 60}},
             {{"03-05 09:00/p-1", 270}, {"03-05 09:15/p-1", 900}, {"03-05 09:30/p-1", 600}}},
        Case{"removed sessions count in the block totals and name their app rows, also from the day before",
             {3, 6},
             {{"Code", kCoding, {3, 6, 0, 5}, 300}},
             {{"03-06 00:00/1", {300, 0}}},
             {{"03-06 00:00/Code//1", 300}},
             {},
             {{"Chat", kSocial, {3, 5, 23, 55}, 600}, {"Mail", kEmail, {3, 6, 9, 0}, 60}, {"Mail", kEmail, {3, 8, 9, 0}, 60}},
             Seconds{{"03-06 00:00", 600}, {"03-06 09:00", 60}},
             {"03-06 00:00/Chat//3", "03-06 09:00/Mail//2"}},
        Case{"a day of 23 hours ends at the next local midnight, and its blocks stay epoch-aligned",
             {3, 29},
             {{"Chat", kSocial, {3, 29, 1, 50}, 1200},  // across the jump from 02:00 to 03:00
              {"Code", kCoding, {3, 29, 23, 50}, 1200},
              {"Mail", kEmail, {3, 30, 0, 10}, 240}},
             {{"03-29 01:45/3", {600, 0}}, {"03-29 03:00/3", {600, 0}}, {"03-29 23:45/1", {600, 1}},
              {"03-30 00:00/1", {600, 0}}, {"03-30 00:00/2", {240, 0}}},
             {{"03-29 01:45/Chat//3", 600}, {"03-29 03:00/Chat//3", 600}, {"03-29 23:45/Code//1", 600},
              {"03-30 00:00/Code//1", 600}, {"03-30 00:00/Mail//2", 240}}},
        Case{"a day of 25 hours still holds its last hour and ends at the next local midnight",
             {10, 25},
             {{"Chat", kSocial, {10, 25, 22, 0}, 300},
              {"Code", kCoding, {10, 25, 23, 55}, 600},  // the 25th hour: a switch of the same day
              {"Mail", kEmail, {10, 26, 0, 5}, 120}},     // first of its day
             {{"10-25 22:00/3", {300, 0}}, {"10-25 23:45/1", {300, 1}}, {"10-26 00:00/1", {300, 0}}, {"10-26 00:00/2", {120, 0}}},
             {{"10-25 22:00/Chat//3", 300}, {"10-25 23:45/Code//1", 300}, {"10-26 00:00/Code//1", 300},
              {"10-26 00:00/Mail//2", 120}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace tovra
