// What the tests of the task-tracker sync services share: a scratch repository on virtual time, the
// preferences and an in-memory credential store, one stand-in service, and an exact check of a request.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "app/services/integrations/task_sync_service_base.h"
#include "app/services/tasks/pull_outcome.h"
#include "tests/store/app_repository_fixture.h"
#include "tests/support/fake_credential_store.h"
#include "tests/support/stand_in_server.h"

namespace tovra::testing {

// A request as it must arrive, every part of it; an absent header must be absent.
struct ExpectedRequest {
  std::string method;
  std::string path;  // decoded
  std::string rawQuery;
  std::optional<std::string> authorization;
  std::optional<std::string> contentType;
  std::optional<std::string> accept;
  std::string body;
};

inline void expectRequest(const LoopbackRequest& got, const ExpectedRequest& want) {
  EXPECT_EQ(got.method, want.method);
  EXPECT_EQ(got.path, want.path);
  EXPECT_EQ(got.rawQuery, want.rawQuery);
  EXPECT_EQ(got.header("Authorization"), want.authorization);
  EXPECT_EQ(got.header("Content-Type"), want.contentType);
  EXPECT_EQ(got.header("Accept"), want.accept);
  EXPECT_EQ(got.body, want.body);
}

// The address of a port nothing listens on any more.
inline std::string closedPortUrl() {
  StandInServer gone;
  return gone.baseUrl();
}

class TaskTrackerSyncTest : public RepositoryTest {
 protected:
  TaskTrackerSyncTest() {
    DataPreferences::setCurrent(DataStoragePreference::offlineOnly);  // nothing to upload
    configure();
  }

  TaskSyncServiceBase::Dependencies dependencies() {
    return {AppRepository::sharedInstance(), preferences.get(), [this] { return signedIn; }};
  }
  models::Task store(models::Task task) { return runUntilComplete(repository().upsert(std::move(task))); }
  std::map<std::string, models::Task> stored() {
    std::map<std::string, models::Task> out;
    for (models::Task& t : runUntilComplete(repository().get<models::Task>(ReadPolicy::localOnly)))
      out[*t.id] = std::move(t);
    return out;
  }
  void setNow(DateTime t) { clock.setNowMicros(t.microsecondsSinceEpoch()); }

  std::optional<std::string> signedIn = "ann";
  std::shared_ptr<FakeCredentialStore> secrets = std::make_shared<FakeCredentialStore>();
  StandInServer server;
};

// The same with the service under test, made on first use so a test can change its settings before.
template <typename Service>
class TaskTrackerSyncTestOf : public TaskTrackerSyncTest {
 protected:
  Service& service() {
    if (!_service) {
      if constexpr (std::is_constructible_v<Service, TaskSyncServiceBase::Dependencies,
                                            std::shared_ptr<FakeCredentialStore>, std::string>)
        _service = std::make_unique<Service>(dependencies(), secrets, baseUrl);
      else  // finds its address in the preferences
        _service = std::make_unique<Service>(dependencies(), secrets);
    }
    return *_service;
  }
  PullOutcome pull() { return runUntilComplete(service().pullRemoteChanges()); }

  std::string baseUrl = server.baseUrl();
  std::unique_ptr<Service> _service;
};

}  // namespace tovra::testing
