#include "app/services/dashboard/top_activities.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/services/sessions/chart_data_helper.h"

namespace tovra {
namespace {

using models::AppSession;
using models::Category;

std::shared_ptr<const Category> category(std::int64_t id, bool focus, bool work, bool distraction = false) {
  return std::make_shared<const Category>(Category{
      .id = id, .displayName = "c", .isFocusCategory = focus, .isWorkCategory = work, .isDistractionCategory = distraction});
}

AppSession session(std::string app, std::int64_t seconds, std::shared_ptr<const Category> c = nullptr,
                   std::string title = "") {
  return AppSession{.appName = std::move(app), .windowTitle = std::move(title), .category = std::move(c),
                    .startTime = DateTime::local(2026, 3, 5, 9), .durationSeconds = seconds};
}

TEST(TopActivities, TheTenLongestAreKeptAndTheFirstBarIsFull) {
  std::vector<AppSession> sessions;
  for (int i = 1; i <= 11; ++i) sessions.push_back(session("App " + std::to_string(i), i * 60));
  const auto rows = topActivities(sessions, TopActivitiesType::apps, nullptr);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows.front().key, "App 11");
  EXPECT_DOUBLE_EQ(rows.front().fraction, 1.0);
  EXPECT_EQ(rows.back().key, "App 2");
  EXPECT_EQ(rows.front().color, ChartDataHelper::groupColor(ChartDataHelper::kMiscellaneous));
}

TEST(TopActivities, ABrowserOnTwoSitesIsOneAppAndTwoDomains) {
  const std::vector<AppSession> sessions = {session("Firefox", 600, nullptr, "github.com | Issues"),
                                            session("Firefox", 300, nullptr, "youtube.com | Music"),
                                            session("Code", 100, nullptr, "main.cc")};
  const auto apps = topActivities(sessions, TopActivitiesType::apps, nullptr);
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0].key, "Firefox");
  EXPECT_EQ(apps[0].seconds, 900);
  const auto sites = topActivities(sessions, TopActivitiesType::websites, nullptr);
  ASSERT_EQ(sites.size(), 2u);
  EXPECT_EQ(sites[0].key, "github.com");
  EXPECT_EQ(sites[1].key, "youtube.com");
  EXPECT_TRUE(topActivities({session("Code", 100)}, TopActivitiesType::websites, nullptr).empty());
}

TEST(TopActivities, AFocusCategoryColoursTheKeyAndALaterNeutralOneDoesNot) {
  const auto neutral = category(4, false, true);
  const auto focus = category(1, true, true);
  const auto rows = topActivities({session("Code", 60, neutral), session("Code", 60, focus), session("Code", 60, neutral)},
                                  TopActivitiesType::apps, nullptr);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].color, ChartDataHelper::groupColor(ChartDataHelper::kDeepWork));
}

}  // namespace
}  // namespace tovra
