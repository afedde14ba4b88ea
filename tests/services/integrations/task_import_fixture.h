// What the tests of the import services share: virtual time, the preferences and an in-memory credential
// store, one stand-in service, the revocations heard, and every log line.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/http/http_client.h"
#include "app/core/time/date_time.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/integrations/integration_revocations.h"
#include "app/services/integrations/task_import_exception.h"
#include "tests/support/async_helpers.h"
#include "tests/support/fake_credential_store.h"
#include "tests/support/log_capture.h"
#include "tests/support/stand_in_server.h"
#include "tests/support/test_env.h"

namespace tovra::testing {

class TaskImportTest : public ::testing::Test {
 protected:
  // The text form of what `task` threw; "" when it threw no TaskImportException.
  template <typename T>
  std::string failureOf(Task<T> task) {
    const std::optional<TaskImportException> failure = thrown<TaskImportException>(std::move(task));
    return failure ? failure->toString() : "";
  }

  VirtualScheduler scheduler{DateTime::utc(2025, 6, 1, 9).microsecondsSinceEpoch()};
  ScopedScheduler scoped{scheduler};
  LogCapture log;
  TempDir dir;
  std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(dir / "preferences.json");
  std::shared_ptr<FakeCredentialStore> secrets = std::make_shared<FakeCredentialStore>();
  StandInServer server;
  std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
  IntegrationRevocations revocations;
  std::vector<IntegrationRevocation> heard;
  Stream<IntegrationRevocation>::Subscription listening =
      revocations.listen([this](const IntegrationRevocation& r) { heard.push_back(r); });
};

// The address of a port nothing listens on any more.
inline std::string closedPort() {
  StandInServer gone;
  return gone.baseUrl();
}

}  // namespace tovra::testing
