// The main road end to end. Real X windows of chosen class and title take the focus in turn under the
// window manager; the runner's own window-channel handler and probe answer the app's TrackingService
// over the engine's messenger; the service is signed in against the development backend and writes to a
// real records database. Afterwards the stored sessions and the 15-minute category and application
// blocks must be exactly what the focus changes imply.
//
// Time is virtual, so every sample happens at a known instant; the windows and the probe are real.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <glib.h>

#include "app/models/categorization_request.h"
#include "app/models/hourly_app_aggregate.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/platform/channels/window_channel_client.h"
#include "app/services/aggregation/aggregation_service.h"
#include "app/services/auth/supabase_service.h"
#include "app/services/tracking/tracking_service.h"
#include "engine/method_channel.h"
#include "runner/window_channel.h"
#include "tests/store/app_repository_fixture.h"
#include "tests/support/desktop_windows.h"

namespace tovra {
namespace {

using models::AppSession;
using models::Category;
using models::HourlyAppAggregate;
using models::HourlyCategoryAggregate;
using models::TrackingRule;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;
using testing::DesktopWindows;
using testing::settle;

class MainRoad : public testing::RepositoryTest {
 protected:
  MainRoad() {
    clock.setNowMicros(at(9, 10).microsecondsSinceEpoch());
  }
  ~MainRoad() override {
    if (service) service->dispose();
    settle();
  }

  static DateTime at(int hour, int minute, int second = 0) { return DateTime::local(2026, 3, 5, hour, minute, second); }

  // Virtual time runs to `until` in small steps; each sample's work finishes before time moves on.
  void runUntil(DateTime until) {
    settle();
    while (clock.nowMicros() < until.microsecondsSinceEpoch()) {
      const std::int64_t step = std::min<std::int64_t>(100'000, until.microsecondsSinceEpoch() - clock.nowMicros());
      clock.advance(std::chrono::microseconds(step));
      settle();
    }
  }

  std::shared_ptr<const Category> category(const std::vector<Category>& all, std::int64_t id) {
    for (const auto& c : all)
      if (c.id == id) return std::make_shared<const Category>(c);
    ADD_FAILURE() << "no category " << id;
    return nullptr;
  }

  static std::int64_t categoryIdOf(const std::shared_ptr<const Category>& category, const std::optional<std::int64_t>& id) {
    if (id) return *id;
    return category && category->id ? *category->id : -1;
  }

  testing::ScopedTimeZone tz{"Europe/Berlin"};
  std::shared_ptr<TrackingService> service;
};

TEST_F(MainRoad, FocusChangesBecomeSessionsAndBlocks) {
  DesktopWindows desktop;
  ASSERT_TRUE(desktop.ok()) << "no display";

  configure();
  const std::string userId = signUp();
  auto categories = runUntilComplete(repository().get<Category>(ReadPolicy::awaitRemote));
  constexpr std::int64_t kWriting = 3, kPlanning = 4, kMiscellaneous = 9;
  runUntilComplete(repository().upsert(TrackingRule{.id = Uuid::v4(), .userId = userId, .appName = "Quillwright",
                                                    .category = category(categories, kWriting)}));
  runUntilComplete(repository().upsert(TrackingRule{.id = Uuid::v4(), .userId = userId, .urlDomain = "github.com",
                                                    .category = category(categories, kPlanning)}));

  // The runner's side: its real handler and probe on the engine's messenger.
  auto messenger = std::make_shared<BinaryMessenger>();
  MethodChannel runnerChannel(messenger, kWindowChannelName);
  window_channel_install_handler(&runnerChannel, nullptr);
  service = std::make_shared<TrackingService>(AppRepository::sharedInstance(), *preferences,
                                              std::make_shared<WindowChannelClient>(messenger),
                                              SupabaseService(AppRepository::backendClient()), AggregationService());

  const auto editor = desktop.open("Quillwright", "draft.md");
  const auto browser = desktop.open("Fake-browser", "github.com/tovra/issues - Fake-browser");
  const auto sheet = desktop.open("Tallyboard", "Q1 budget.ods");

  ASSERT_TRUE(desktop.focus(editor));
  runUntilComplete(service->start());              // 09:10:00, the first sample
  runUntil(at(9, 15));
  desktop.setTitle(editor, "draft.md - edited");   // same application, new title
  runUntil(at(9, 22, 25));
  ASSERT_TRUE(desktop.focus(browser));             // sampled at 09:22:30
  runUntil(at(9, 30, 55));
  ASSERT_TRUE(desktop.focus(sheet));               // sampled at 09:31:00
  runUntil(at(9, 40));
  runUntilComplete(service->stop());
  runUntil(at(9, 42));                             // the upload queue sends one job every 5 s

  // Sessions.
  auto sessions = runUntilComplete(repository().get<AppSession>(ReadPolicy::localOnly));
  std::sort(sessions.begin(), sessions.end(), [](const AppSession& a, const AppSession& b) { return a.startTime < b.startTime; });
  struct ExpectedSession {
    const char* app;
    const char* title;
    DateTime start, end;
    std::int64_t seconds, category;
  };
  const ExpectedSession expected[] = {
      {"Quillwright", "draft.md - edited", at(9, 10), at(9, 22, 30), 750, kWriting},
      {"Fake-browser", "github.com | github.com/tovra/issues - Fake-browser", at(9, 22, 30), at(9, 31), 510, kPlanning},
      {"Tallyboard", "Q1 budget.ods", at(9, 31), at(9, 40), 540, kMiscellaneous},
  };
  ASSERT_EQ(sessions.size(), std::size(expected));
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    const AppSession& s = sessions[i];
    const ExpectedSession& e = expected[i];
    EXPECT_EQ(s.appName, e.app) << i;
    EXPECT_EQ(s.windowTitle, e.title) << i;
    EXPECT_EQ(s.startTime, e.start) << i;
    EXPECT_EQ(s.endTime, e.end) << i;
    EXPECT_EQ(s.durationSeconds, e.seconds) << i;
    EXPECT_EQ(categoryIdOf(s.category, s.categoryId), e.category) << i;
    EXPECT_EQ(s.userId, userId) << i;
  }

  // Category blocks (named by their start in UTC; Berlin is an hour ahead in March): seconds and the
  // group changes Deep Work -> Operations -> Miscellaneous, each counted where the new session starts.
  using CategoryRow = std::tuple<std::string, std::int64_t, std::int64_t, std::int64_t>;  // block, category, seconds, switches
  std::vector<CategoryRow> categoryRows;
  for (const auto& row : runUntilComplete(repository().get<HourlyCategoryAggregate>(ReadPolicy::localOnly)))
    categoryRows.emplace_back(row.hour.toUtc().toIso8601String(), categoryIdOf(row.category, row.categoryId),
                              row.durationSeconds, row.switchCount);
  std::sort(categoryRows.begin(), categoryRows.end());
  EXPECT_EQ(categoryRows, (std::vector<CategoryRow>{
                              {"2026-03-05T08:00:00.000Z", kWriting, 300, 0},
                              {"2026-03-05T08:15:00.000Z", kWriting, 450, 0},
                              {"2026-03-05T08:15:00.000Z", kPlanning, 450, 1},
                              {"2026-03-05T08:30:00.000Z", kPlanning, 60, 0},
                              {"2026-03-05T08:30:00.000Z", kMiscellaneous, 540, 1},
                          }));

  // Application blocks, by application, domain and category.
  using AppRow = std::tuple<std::string, std::string, std::string, std::int64_t, std::int64_t>;
  std::vector<AppRow> appRows;
  for (const auto& row : runUntilComplete(repository().get<HourlyAppAggregate>(ReadPolicy::localOnly)))
    appRows.emplace_back(row.hour.toUtc().toIso8601String(), row.appName, row.urlDomain.value_or(""),
                         categoryIdOf(row.category, row.categoryId), row.durationSeconds);
  std::sort(appRows.begin(), appRows.end());
  EXPECT_EQ(appRows, (std::vector<AppRow>{
                         {"2026-03-05T08:00:00.000Z", "Quillwright", "", kWriting, 300},
                         {"2026-03-05T08:15:00.000Z", "Fake-browser", "github.com", kPlanning, 450},
                         {"2026-03-05T08:15:00.000Z", "Quillwright", "", kWriting, 450},
                         {"2026-03-05T08:30:00.000Z", "Fake-browser", "github.com", kPlanning, 60},
                         {"2026-03-05T08:30:00.000Z", "Tallyboard", "", kMiscellaneous, 540},
                     }));

  // Under cloud sync the blocks that had ended by then went to the backend; the running 09:30 block
  // stayed on the device. Sessions never leave it.
  std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> uploaded;
  for (const auto& row : backend.tableRows("hourly_category_aggregates"))
    uploaded.emplace_back(row["hour"].get<std::string>(), row["category_id"].get<std::int64_t>(),
                          row["duration_seconds"].get<std::int64_t>());
  std::sort(uploaded.begin(), uploaded.end());
  EXPECT_EQ(uploaded, (std::vector<std::tuple<std::string, std::int64_t, std::int64_t>>{
                          {"2026-03-05T08:00:00.000Z", kWriting, 300},
                          {"2026-03-05T08:15:00.000Z", kWriting, 450},
                          {"2026-03-05T08:15:00.000Z", kPlanning, 450},
                      }));
  EXPECT_TRUE(backend.tableRows("sessions").empty());

  // The one window no rule knew was sent as an anonymous categorisation request.
  auto requests = backend.tableRows("categorization_requests");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["app_name"], "Tallyboard");
  EXPECT_EQ(requests[0]["id"], TrackingService::categorizationRequestId("Tallyboard", std::nullopt, std::nullopt));
}

}  // namespace
}  // namespace tovra
