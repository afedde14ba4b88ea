#include "app/services/settings/data_preferences_notifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/log/app_logger.h"
#include "app/platform/prefs/preferences_store.h"
#include "tests/support/fake_credential_store.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using Mode = DataStoragePreference;

// No request is ever made here: the reports go to a recorder.
class NoNetwork final : public HttpSender {
 public:
  Task<HttpResponse> send(HttpRequest) override { throw std::logic_error("no network in this test"); }
};

struct Report {
  bool aiMailSummary;
  std::optional<Mode> mode;  // none: the storage column is left as it is
  friend bool operator==(const Report&, const Report&) = default;
};

class DataPreferencesNotifierTest : public ::testing::Test {
 protected:
  ~DataPreferencesNotifierTest() override {
    DataPreferences::setCurrent(Mode::cloudSync);
    DataPreferences::setLostAt(std::nullopt);
  }

  std::unique_ptr<DataPreferencesNotifier> make() {
    return std::make_unique<DataPreferencesNotifier>(
        *prefs, service, [this](bool summary, std::optional<Mode> mode, SupabaseService& used) -> Task<void> {
          EXPECT_EQ(&used, service.get());
          reports.push_back({summary, mode});
          return ready();
        });
  }

  testing::TempDir dir;
  std::unique_ptr<PreferencesStore> prefs = PreferencesStore::open(dir / "preferences.json");
  NoNetwork network;
  testing::FakeCredentialStore credentials;
  BackendClient client{BackendClient::Options{"http://127.0.0.1:1", "client-key"}, network, credentials};
  std::shared_ptr<SupabaseService> service = std::make_shared<SupabaseService>(client);
  std::vector<Report> reports;
};

TEST_F(DataPreferencesNotifierTest, ConstructionReadsThePreferencesAndMakesTheChoiceCurrent) {
  DataPreferences::setCurrent(Mode::offlineOnly);
  auto fresh = make();
  EXPECT_EQ(fresh->state(), (DataPreferencesState{Mode::cloudSync, false}));
  EXPECT_EQ(DataPreferences::current(), Mode::cloudSync);

  prefs->setString("data_storage_preference", "offline_backup");
  prefs->setBool("ai_mail_summary_enabled", true);
  auto stored = make();
  EXPECT_EQ(stored->state(), (DataPreferencesState{Mode::offlineWithBackup, true}));
  EXPECT_EQ(DataPreferences::current(), Mode::offlineWithBackup);

  prefs->setString("data_storage_preference", "offline");
  EXPECT_EQ(make()->state().storagePreference, Mode::cloudSync);
  EXPECT_TRUE(reports.empty());
}

TEST_F(DataPreferencesNotifierTest, LeavingCloudSyncTurnsTheSummaryOffForGood) {
  prefs->setBool("ai_mail_summary_enabled", true);
  auto notifier = make();
  ASSERT_TRUE(notifier->state().aiMailSummaryEnabled);

  runUntilComplete(notifier->setStoragePreference(Mode::offlineWithBackup));
  EXPECT_EQ(notifier->state(), (DataPreferencesState{Mode::offlineWithBackup, false}));
  EXPECT_EQ(DataPreferences::current(), Mode::offlineWithBackup);
  EXPECT_EQ(prefs->getString("data_storage_preference"), "offline_backup");
  EXPECT_EQ(prefs->getBool("ai_mail_summary_enabled"), false);

  runUntilComplete(notifier->setStoragePreference(Mode::cloudSync));
  EXPECT_EQ(notifier->state(), (DataPreferencesState{Mode::cloudSync, false}));
  EXPECT_EQ(prefs->getString("data_storage_preference"), "cloud_sync");
  EXPECT_EQ(reports, (std::vector<Report>{{false, Mode::offlineWithBackup}, {false, Mode::cloudSync}}));
}

TEST_F(DataPreferencesNotifierTest, UnderCloudSyncTheSummaryKeepsItsFlag) {
  prefs->setBool("ai_mail_summary_enabled", true);
  auto notifier = make();
  runUntilComplete(notifier->setStoragePreference(Mode::cloudSync));
  EXPECT_TRUE(notifier->state().aiMailSummaryEnabled);
  EXPECT_EQ(reports, (std::vector<Report>{{true, Mode::cloudSync}}));
}

TEST_F(DataPreferencesNotifierTest, TheSummarySwitchOnlyActsOnARealChangeItMayMake) {
  prefs->setString("data_storage_preference", "offline_only");
  auto offline = make();
  runUntilComplete(offline->setAiMailSummary(true));
  EXPECT_FALSE(offline->state().aiMailSummaryEnabled);
  EXPECT_FALSE(prefs->containsKey("ai_mail_summary_enabled"));
  EXPECT_TRUE(reports.empty());

  // Lost, the choice holds cloud sync only as its default.
  prefs->remove("data_storage_preference");
  DataPreferences::setLostAt(1);
  auto unknown = make();
  runUntilComplete(unknown->setAiMailSummary(true));
  EXPECT_FALSE(unknown->state().aiMailSummaryEnabled);
  EXPECT_FALSE(prefs->containsKey("ai_mail_summary_enabled"));
  EXPECT_TRUE(reports.empty());
  DataPreferences::setLostAt(std::nullopt);

  prefs->setString("data_storage_preference", "cloud_sync");
  auto cloud = make();
  runUntilComplete(cloud->setAiMailSummary(true));
  EXPECT_TRUE(cloud->state().aiMailSummaryEnabled);
  EXPECT_EQ(prefs->getBool("ai_mail_summary_enabled"), true);
  runUntilComplete(cloud->setAiMailSummary(true));  // no change: no report
  runUntilComplete(cloud->setAiMailSummary(false));
  EXPECT_EQ(prefs->getBool("ai_mail_summary_enabled"), false);
  // The switch reports itself alone: only the user's pick of a mode writes the storage column.
  EXPECT_EQ(reports, (std::vector<Report>{{true, std::nullopt}, {false, std::nullopt}}));
}

TEST_F(DataPreferencesNotifierTest, TheDefaultReportSkipsWithoutASignedInUser) {
  auto notifier = std::make_unique<DataPreferencesNotifier>(*prefs, service);
  std::vector<std::string> lines;
  AppLogger::setConsoleSink([&lines](AppLogger::Level, const std::string& line, const std::string*) { lines.push_back(line); });
  runUntilComplete(notifier->setStoragePreference(Mode::offlineOnly));
  AppLogger::setConsoleSink(nullptr);
  EXPECT_EQ(lines, std::vector<std::string>{"[UserPreferencesService] No logged in user. Skipping data preference sync."});
}

}  // namespace
}  // namespace tovra
