// Which record types reach the backend, by storage mode and upload switches.
#include <gtest/gtest.h>

#include "app/config/app_config.h"
#include "app/store/app_repository.h"
#include "app/store/data_storage_preference.h"

namespace tovra {
namespace {

using models::RecordType;
using Mode = DataStoragePreference;

class BypassTest : public ::testing::Test {
 protected:
  BypassTest() { AppConfig::replaceForTesting(AppConfig::builtIn()); }
  ~BypassTest() override {
    AppConfig::replaceForTesting(AppConfig::builtIn());
    DataPreferences::setCurrent(Mode::cloudSync);
    DataPreferences::setLostAt(std::nullopt);
  }
};

// With the shipped switches. "local": the local database only; "backend": also the backend; for reads
// "caller": the caller's read policy.
TEST_F(BypassTest, TheShippedSwitchesGiveTheDocumentedTable) {
  struct Case {
    RecordType type;
    bool writeLocalCloud, writeLocalOffline, readLocalCloud, readLocalOffline;
  };
  const Case cases[] = {
      {RecordType::AppSession, true, true, true, true},
      {RecordType::Category, false, false, false, false},
      {RecordType::CategorizationRequest, false, false, false, true},
      {RecordType::DailySummary, false, true, false, true},
      {RecordType::FeedbackEntry, false, false, false, false},
      {RecordType::HourlyAppAggregate, false, true, false, true},
      {RecordType::HourlyCategoryAggregate, false, true, false, true},
      {RecordType::HourlyProjectAggregate, true, true, true, true},
      {RecordType::Project, true, true, true, true},
      {RecordType::ProjectAssignmentRule, true, true, true, true},
      {RecordType::Task, false, true, false, true},
      {RecordType::TrackingRule, false, true, false, false},
      {RecordType::UserCategorySetting, false, true, false, true},
  };
  ASSERT_EQ(std::size(cases), models::kAllRecordTypes.size());
  for (const auto& c : cases) {
    const auto name = models::recordTypeName(c.type);
    DataPreferences::setCurrent(Mode::cloudSync);
    EXPECT_EQ(AppRepository::shouldBypassRemote(c.type), c.writeLocalCloud) << name;
    EXPECT_EQ(AppRepository::shouldBypassRemoteRead(c.type), c.readLocalCloud) << name;
    for (Mode offline : {Mode::offlineOnly, Mode::offlineWithBackup}) {
      DataPreferences::setCurrent(offline);
      EXPECT_EQ(AppRepository::shouldBypassRemote(c.type), c.writeLocalOffline) << name;
      EXPECT_EQ(AppRepository::shouldBypassRemoteRead(c.type), c.readLocalOffline) << name;
    }
    // The choice lost with the preferences file: writes are queued as under cloud sync (the queue holds
    // them until it is known), reads keep to this device as offline.
    DataPreferences::setCurrent(Mode::cloudSync);
    DataPreferences::setLostAt(1);
    EXPECT_EQ(AppRepository::shouldBypassRemote(c.type), c.writeLocalCloud) << name;
    EXPECT_EQ(AppRepository::shouldBypassRemoteRead(c.type), c.readLocalOffline) << name;
    DataPreferences::setLostAt(std::nullopt);
  }
}

TEST_F(BypassTest, TheUploadSwitchesDecideUnderCloudSync) {
  struct Case {
    const char* name;
    void (*change)(AppConfig&);
    RecordType type;
    bool local;
  };
  const Case cases[] = {
      {"sessions synced", [](AppConfig& c) { c.syncSessions = true; }, RecordType::AppSession, false},
      {"aggregates off", [](AppConfig& c) { c.syncHourlyAggregates = false; }, RecordType::HourlyAppAggregate, true},
      {"aggregates off", [](AppConfig& c) { c.syncHourlyAggregates = false; }, RecordType::HourlyCategoryAggregate, true},
      {"summaries off", [](AppConfig& c) { c.syncDailySummaries = false; }, RecordType::DailySummary, true},
      {"tasks off", [](AppConfig& c) { c.syncTasks = false; }, RecordType::Task, true},
      {"projects on", [](AppConfig& c) { c.enableProjects = true; }, RecordType::Project, false},
      {"projects on", [](AppConfig& c) { c.enableProjects = true; }, RecordType::ProjectAssignmentRule, false},
      {"projects on", [](AppConfig& c) { c.enableProjects = true; }, RecordType::HourlyProjectAggregate, false},
      {"projects on, project blocks off",
       [](AppConfig& c) {
         c.enableProjects = true;
         c.syncHourlyProjectAggregates = false;
       },
       RecordType::HourlyProjectAggregate, true},
  };
  DataPreferences::setCurrent(Mode::cloudSync);
  for (const auto& c : cases) {
    AppConfig config = AppConfig::builtIn();
    c.change(config);
    AppConfig::replaceForTesting(config);
    EXPECT_EQ(AppRepository::shouldBypassRemote(c.type), c.local) << c.name << " " << models::recordTypeName(c.type);
    EXPECT_EQ(AppRepository::shouldBypassRemoteRead(c.type), c.local) << c.name << " " << models::recordTypeName(c.type);
  }
}

TEST_F(BypassTest, OfflineModesKeepTypesOnTheDeviceWhateverTheSwitches) {
  AppConfig config = AppConfig::builtIn();
  config.syncSessions = true;
  config.enableProjects = true;
  AppConfig::replaceForTesting(config);
  DataPreferences::setCurrent(Mode::offlineOnly);
  for (RecordType type : {RecordType::AppSession, RecordType::Project, RecordType::HourlyProjectAggregate, RecordType::Task})
    EXPECT_TRUE(AppRepository::shouldBypassRemote(type)) << models::recordTypeName(type);
  EXPECT_FALSE(AppRepository::shouldBypassRemote(RecordType::CategorizationRequest));
  EXPECT_FALSE(AppRepository::shouldBypassRemoteRead(RecordType::TrackingRule));
}

}  // namespace
}  // namespace tovra
