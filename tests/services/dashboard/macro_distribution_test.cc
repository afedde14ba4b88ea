#include "app/services/dashboard/macro_distribution.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/services/sessions/chart_data_helper.h"

namespace tovra {
namespace {

using models::AppSession;
using models::Category;

Category category(std::int64_t id, const char* name, bool focus, bool work, bool distraction = false) {
  return Category{.id = id, .displayName = name, .colorHex = "#123456", .isFocusCategory = focus,
                  .isWorkCategory = work, .isDistractionCategory = distraction};
}

AppSession session(const Category& c, std::int64_t seconds) {
  return AppSession{.appName = "App", .category = std::make_shared<const Category>(c),
                    .startTime = DateTime::local(2026, 3, 5, 9), .durationSeconds = seconds};
}

const Category kCoding = category(1, "Coding", true, true);
const Category kMeetings = category(6, "Meetings", false, true);
const Category kGames = category(8, "Games", false, false, true);
const Category kMisc = category(9, "Miscellaneous", false, false);

TEST(MacroDistribution, OneGroupIsTheWholeRingAndSelected) {
  const auto d = MacroDistribution::of({session(kCoding, 600), session(category(2, "Design", true, true), 300)}, nullptr);
  ASSERT_EQ(d.groups.size(), 1u);
  EXPECT_EQ(d.groups[0].group, ChartDataHelper::kDeepWork);
  EXPECT_DOUBLE_EQ(d.groups[0].percent, 100);
  EXPECT_EQ(d.selectedIndex(-1), 0);
  ASSERT_EQ(d.groups[0].breakdown.size(), 2u);
  EXPECT_EQ(d.groups[0].breakdown[0].category.displayName, "Coding");
  EXPECT_NEAR(d.groups[0].breakdown[1].percentOfDay, 33.33, 0.01);
}

TEST(MacroDistribution, ASmallGroupHasNoLabelButKeepsItsShare) {
  const auto d = MacroDistribution::of({session(kCoding, 970), session(kGames, 30)}, nullptr);
  ASSERT_EQ(d.groups.size(), 2u);
  EXPECT_EQ(d.groups[1].group, ChartDataHelper::kPersonal);
  EXPECT_DOUBLE_EQ(d.groups[1].percent, 3);
  EXPECT_FALSE(MacroDistribution::showsLabel(d.groups[1].percent));
  EXPECT_TRUE(MacroDistribution::showsLabel(5));
}

TEST(MacroDistribution, EqualTotalsKeepTheGroupOrder) {
  const auto d = MacroDistribution::of(
      {session(kMisc, 100), session(kGames, 100), session(kMeetings, 100), session(kCoding, 100)}, nullptr);
  ASSERT_EQ(d.groups.size(), 4u);
  EXPECT_EQ(d.groups[0].group, ChartDataHelper::kDeepWork);
  EXPECT_EQ(d.groups[1].group, ChartDataHelper::kOperations);
  EXPECT_EQ(d.groups[2].group, ChartDataHelper::kPersonal);
  EXPECT_EQ(d.groups[3].group, ChartDataHelper::kMiscellaneous);
}

TEST(MacroDistribution, ASelectionBeyondTheListShowsTheLargestGroup) {
  const auto d = MacroDistribution::of({session(kMeetings, 100), session(kCoding, 300)}, nullptr);
  ASSERT_EQ(d.groups.size(), 2u);
  EXPECT_EQ(d.selectedIndex(3), 0);
  EXPECT_EQ(d.selectedIndex(1), 1);
  EXPECT_EQ(MacroDistribution{}.selectedIndex(0), -1);
}

TEST(MacroDistribution, TheEffectiveCategoryDecidesTheGroupAndUncountedSessionsAreLeftOut) {
  CategoryMap effective;
  Category refocused = kMeetings;
  refocused.isFocusCategory = true;
  effective.put(6, refocused);
  AppSession noCategory = session(kCoding, 500);
  noCategory.category = nullptr;
  const auto d = MacroDistribution::of({session(kMeetings, 200), session(kCoding, 0), noCategory}, &effective);
  ASSERT_EQ(d.groups.size(), 1u);
  EXPECT_EQ(d.groups[0].group, ChartDataHelper::kDeepWork);
  EXPECT_EQ(d.totalSeconds, 200);
  EXPECT_TRUE(MacroDistribution::of({}, nullptr).groups.empty());
}

}  // namespace
}  // namespace tovra
