// The user's preference row written to the development backend, in-process on a free port.
#include "app/services/settings/user_preferences_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/log/app_logger.h"
#include "app/core/time/date_time.h"
#include "app/i18n/locale_settings.h"
#include "tests/support/dev_backend_fixture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;

class UserPreferencesServiceTest : public testing::DevBackendFixture {
 protected:
  void SetUp() override {
    AppLogger::setConsoleSink([this](AppLogger::Level, const std::string& line, const std::string*) { lines.push_back(line); });
    AppLogger::setErrorSink([this](const std::string& error, const std::optional<std::string>&, const std::string& line) {
      errors.push_back(line + " | " + error);
    });
  }
  void TearDown() override {
    AppLogger::setConsoleSink(nullptr);
    AppLogger::setErrorSink(nullptr);
  }

  std::string signIn() {
    const std::string password = backend.seedDemoAccount();
    AuthResponse response = runUntilComplete(client.auth().signInWithPassword(devbackend::kDemoEmail, password));
    return response.session.value().user.id;
  }

  std::vector<Json> upsertBodies() const {
    std::vector<Json> bodies;
    for (const auto& request : backend.requestsTo("POST", "/rest/v1/user_preferences"))
      bodies.push_back(Json::parse(request.body));
    return bodies;
  }

  std::string nowUtc() const { return DateTime::fromMicrosecondsSinceEpoch(clock.nowMicros(), true).toIso8601String(); }

  static std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
  }

  BackendClient client{testing::testClientOptions(backend), sender, credentials};
  SupabaseService service{client};
  std::vector<std::string> lines;
  std::vector<std::string> errors;
};

TEST_F(UserPreferencesServiceTest, SyncPreferencesSendsTimeZoneLanguageAndAUtcTimeStamp) {
  const std::string userId = signIn();
  testing::ScopedEnv tz("TZ", "Europe/Berlin");
  runUntilComplete(LocaleSettings::instance().setLocale(AppLocale::de));
  runUntilComplete(UserPreferencesService::syncPreferences(service));
  runUntilComplete(LocaleSettings::instance().setLocale(AppLocale::en));

  const std::vector<Json> bodies = upsertBodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(keysOf(bodies[0]), (std::vector<std::string>{"user_id", "timezone", "language_code", "updated_at"}));
  EXPECT_EQ(bodies[0]["user_id"], userId);
  EXPECT_EQ(bodies[0]["timezone"], "Europe/Berlin");
  EXPECT_EQ(bodies[0]["language_code"], "de");
  EXPECT_EQ(bodies[0]["updated_at"], nowUtc());
  EXPECT_TRUE(bodies[0]["updated_at"].get<std::string>().ends_with("Z"));
  const auto requests = backend.requestsTo("POST", "/rest/v1/user_preferences");
  EXPECT_NE(requests[0].query.find("on_conflict=user_id"), std::string::npos) << requests[0].query;
  EXPECT_EQ(requests[0].status / 100, 2);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "[UserPreferencesService] Syncing preferences: timezone=Europe/Berlin, language=de"),
            lines.end());
  EXPECT_TRUE(errors.empty());
}

TEST_F(UserPreferencesServiceTest, EveryOperationMergesIntoTheOneRowOfTheUser) {
  const std::string userId = signIn();
  UserPreferencesService::OnboardingAnswers answers;
  answers.role = "developer";
  answers.supabaseService = std::make_shared<SupabaseService>(client);
  answers.workDays = {false, true, true, true, true, true, false};  // Monday to Friday
  answers.workStart = {9, 0};
  answers.workEnd = {17, 30};
  runUntilComplete(UserPreferencesService::syncOnboardingAnswers(answers));
  runUntilComplete(UserPreferencesService::syncDataPreferences(false, DataStoragePreference::offlineWithBackup, service));
  runUntilComplete(UserPreferencesService::syncTutorialCompleted(true, service));
  runUntilComplete(UserPreferencesService::syncOnboardingCompleted(service));
  // The AI switch alone: the storage column is the user's pick of a mode, written by nothing else.
  runUntilComplete(UserPreferencesService::syncDataPreferences(true, std::nullopt, service));

  const std::vector<Json> bodies = upsertBodies();
  ASSERT_EQ(bodies.size(), 5u);
  EXPECT_EQ(keysOf(bodies[0]), (std::vector<std::string>{"user_id", "role", "work_start", "work_end", "work_days", "updated_at"}));
  EXPECT_EQ(bodies[0]["work_start"], "09:00");
  EXPECT_EQ(bodies[0]["work_end"], "17:30");
  EXPECT_EQ(bodies[0]["work_days"], Json::parse("[1,2,3,4,5]"));
  EXPECT_EQ(keysOf(bodies[1]), (std::vector<std::string>{"user_id", "data_storage_preference", "ai_mail_summary_enabled", "updated_at"}));
  EXPECT_EQ(bodies[1]["data_storage_preference"], "offline_backup");
  EXPECT_EQ(bodies[1]["ai_mail_summary_enabled"], false);
  EXPECT_EQ(bodies[2]["tutorial_completed"], true);
  EXPECT_EQ(bodies[3]["onboarding_completed"], true);
  EXPECT_EQ(keysOf(bodies[4]), (std::vector<std::string>{"user_id", "ai_mail_summary_enabled", "updated_at"}));

  const std::vector<Json> rows = backend.tableRows("user_preferences");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["user_id"], userId);
  EXPECT_EQ(rows[0]["role"], "developer");
  EXPECT_EQ(rows[0]["data_storage_preference"], "offline_backup");
  EXPECT_EQ(rows[0]["ai_mail_summary_enabled"], true);
  EXPECT_EQ(rows[0]["tutorial_completed"], true);
  EXPECT_EQ(rows[0]["onboarding_completed"], true);
  EXPECT_TRUE(errors.empty());
}

TEST_F(UserPreferencesServiceTest, WithoutASignedInUserNothingIsSent) {
  runUntilComplete(UserPreferencesService::syncPreferences(service));
  runUntilComplete(UserPreferencesService::syncDataPreferences(true, DataStoragePreference::cloudSync, service));
  runUntilComplete(UserPreferencesService::syncTutorialCompleted(false, service));
  runUntilComplete(UserPreferencesService::syncOnboardingCompleted(service));
  UserPreferencesService::OnboardingAnswers answers;
  answers.supabaseService = std::make_shared<SupabaseService>(client);
  runUntilComplete(UserPreferencesService::syncOnboardingAnswers(answers));

  EXPECT_TRUE(backend.requestsTo("", "/rest/v1/").empty());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "[UserPreferencesService] No logged in user. Skipping preference sync.",
                       "[UserPreferencesService] No logged in user. Skipping data preference sync.",
                       "[UserPreferencesService] No logged in user. Skipping onboarding answers sync.",
                   }));
}

TEST_F(UserPreferencesServiceTest, BackendFailuresAreLoggedAsErrorsAndNotThrown) {
  signIn();
  backend.script(devbackend::ScriptedAnswer{"POST", "/rest/v1/user_preferences", 500, R"({"message":"boom"})", -1});
  UserPreferencesService::OnboardingAnswers answers;
  answers.supabaseService = std::make_shared<SupabaseService>(client);
  EXPECT_NO_THROW(runUntilComplete(UserPreferencesService::syncPreferences(service)));
  EXPECT_NO_THROW(runUntilComplete(UserPreferencesService::syncDataPreferences(true, DataStoragePreference::cloudSync, service)));
  EXPECT_NO_THROW(runUntilComplete(UserPreferencesService::syncTutorialCompleted(true, service)));
  EXPECT_NO_THROW(runUntilComplete(UserPreferencesService::syncOnboardingCompleted(service)));
  EXPECT_NO_THROW(runUntilComplete(UserPreferencesService::syncOnboardingAnswers(answers)));

  const char* want[] = {"Sync preferences failed", "Sync data preferences failed", "Sync tutorial completed failed",
                        "Sync onboarding completed failed", "Sync onboarding answers failed"};
  ASSERT_EQ(errors.size(), std::size(want));
  for (std::size_t i = 0; i < errors.size(); ++i)
    EXPECT_EQ(errors[i].rfind(std::string("[UserPreferencesService] ") + want[i] + " | ", 0), 0u) << errors[i];
}

TEST(UserPreferencesServiceFormat, TimesAreTwoDigitHoursAndMinutes) {
  struct Case {
    int hour, minute;
    const char* want;
  };
  const Case cases[] = {{9, 5, "09:05"}, {0, 0, "00:00"}, {17, 30, "17:30"}, {23, 59, "23:59"}};
  for (const auto& c : cases) EXPECT_EQ(UserPreferencesService::formatTimeOfDay({c.hour, c.minute}), c.want);
}

}  // namespace
}  // namespace tovra
