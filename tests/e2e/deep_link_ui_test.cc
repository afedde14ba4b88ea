// Sign-in links reach the running `tovra`: a second start with the link hands it over on the session bus
// and ends at once, without a window of its own, and the running instance signs in with it (the link of
// a mail it asked for). Links of another path are ignored there with a warning that shows no query.
//
// The program is built to reach the backend at a fixed address, so the backend listens there.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/config/app_config.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/http/http_client.h"
#include "app/core/ids/uuid.h"
#include "app/platform/backend/backend_client.h"
#include "app/platform/backend/http_sender.h"
#include "app/platform/credentials/credential_store.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/auth/email_link_mark.h"
#include "tests/support/desktop_windows.h"
#include "tests/support/dev_backend_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using testing::ProgramRun;
using testing::pumpUntil;

class DeepLinkHandOver : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string url = AppConfig::builtIn().supabaseUrl;
    const std::string local = "http://127.0.0.1:";
    if (url.rfind(local, 0) != 0) return;
    auto options = testing::testBackendOptions(AppConfig::builtIn().supabaseAnonKey);
    options.port = std::stoi(url.substr(local.size()));
    pumpUntil(
        [&] {
          try {
            backend = std::make_unique<devbackend::DevBackend>(options);
          } catch (const std::runtime_error&) {
          }
          return backend != nullptr;
        },
        15);
  }
  static void TearDownTestSuite() { backend.reset(); }

  void SetUp() override {
    if (AppConfig::builtIn().supabaseUrl.rfind("http://127.0.0.1:", 0) != 0)
      GTEST_SKIP() << "this build talks to a hosted backend";
    ASSERT_TRUE(backend) << "could not listen on " << AppConfig::builtIn().supabaseUrl;
    ASSERT_TRUE(desktop.ok()) << "no display";
    std::filesystem::create_directories(dataHome() / "io.tovra");
    std::ofstream(dataHome() / "io.tovra" / "preferences.json") << R"({"selected_language":"en"})";
  }

  void TearDown() override { runUntilComplete(keyring.remove("backend_session")); }

  std::filesystem::path dataHome() const { return dir / "data"; }

  std::unique_ptr<ProgramRun> start(std::vector<std::string> arguments) {
    std::vector<std::string> argv{TOVRA_BINARY_DIR "/tovra"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return std::make_unique<ProgramRun>(argv,
                                        std::map<std::string, std::string>{{"XDG_DATA_HOME", dataHome()}, {"TOVRA_LOG", "1"}},
                                        dir / ("run" + std::to_string(++runs)));
  }

  // A second start with `link`: it must end at once, with status 0, before starting an app of its own.
  void handOver(const std::string& link) {
    auto second = start({link});
    ASSERT_TRUE(second->waitForExit(30)) << "the second start did not end\n" << second->errors();
    EXPECT_EQ(second->exitStatus(), 0) << second->errors();
    EXPECT_EQ(second->errors().find("Launching Tovra"), std::string::npos) << "the second start ran an app of its own";
  }

  // The program logs on its standard error.
  static bool waitForLog(ProgramRun& run, const std::string& text, int seconds = 30) {
    return pumpUntil([&] { return run.errors().find(text) != std::string::npos; }, seconds);
  }

  // The session the running instance keeps, once signed in.
  std::string storedSession() {
    auto stored = runUntilComplete(keyring.read("backend_session"));
    return stored.value_or("");
  }

  static inline std::unique_ptr<devbackend::DevBackend> backend;
  testing::TempDir dir;
  SecretServiceCredentialStore keyring{"io.tovra"};
  testing::DesktopWindows desktop;
  int runs = 0;
};

TEST_F(DeepLinkHandOver, ASecondStartHandsTheLinkToTheRunningInstanceWhichSignsIn) {
  // This install asked for the sign-up mail of this address, as its sign-up form notes.
  const std::string email = "link-" + Uuid::v4().substr(0, 8) + "@example.com";
  {
    auto preferences = PreferencesStore::open(dataHome() / "io.tovra" / "preferences.json");
    EmailLinkMark(*preferences).noteSent(email, DateTime::now());
    runUntilComplete(preferences->flush());
  }
  auto first = start({});
  ASSERT_TRUE(first->started());
  ASSERT_TRUE(desktop.waitForWindowOf(first->pid())) << first->errors();
  ASSERT_TRUE(waitForLog(*first, "Launching Tovra"));

  // An address of another path: ignored by the instance, its query never shown.
  handOver("iotovradev://elsewhere?code=quiet-secret-1");
  EXPECT_TRUE(waitForLog(*first, "Ignored a link that is not a sign-in callback: iotovradev://elsewhere"))
      << first->errors();

  // A code link reaches the instance's code exchange (which holds no verifier here, so it fails).
  handOver("iotovradev://login-callback?code=quiet-secret-3");
  EXPECT_TRUE(waitForLog(*first, "Sign-in from the link failed")) << first->errors();
  EXPECT_NE(first->errors().find("Signing in from iotovradev://login-callback\n"), std::string::npos);

  // The link of that sign-up mail, in the implicit flow: tokens the backend issued.
  HttpClient http;
  HttpClientSender sender(http);
  testing::FakeCredentialStore scratch;
  BackendClient other(BackendClient::Options{.url = AppConfig::builtIn().supabaseUrl,
                                             .anonKey = AppConfig::builtIn().supabaseAnonKey},
                      sender, scratch);
  Session session = testing::signUpAccount(other.auth(), email);
  handOver("iotovradev://login-callback#access_token=" + session.accessToken + "&refresh_token=" + session.refreshToken +
           "&expires_in=3600&token_type=bearer&type=signup");
  EXPECT_TRUE(pumpUntil([&] { return storedSession().find(session.user.id) != std::string::npos; }, 30))
      << "the running instance did not sign in\n" << first->errors();

  const std::string output = first->output() + first->errors();
  EXPECT_EQ(output.find("quiet-secret-1"), std::string::npos);
  EXPECT_EQ(output.find("quiet-secret-3"), std::string::npos);
  EXPECT_EQ(output.find(session.accessToken), std::string::npos);
  first->sendSignal(SIGTERM);
  ASSERT_TRUE(first->waitForExit(30));
  EXPECT_EQ(first->exitStatus(), 0) << first->errors();
}

TEST_F(DeepLinkHandOver, WithoutARunningInstanceTheStartTakesTheLinkItself) {
  auto only = start({"iotovradev://login-callback?code=quiet-secret-2"});
  ASSERT_TRUE(only->started());
  ASSERT_TRUE(desktop.waitForWindowOf(only->pid())) << only->errors();
  // Nobody asked this instance for a mail, so it holds no verifier for the code.
  EXPECT_TRUE(waitForLog(*only, "Signing in from iotovradev://login-callback")) << only->errors();
  EXPECT_TRUE(waitForLog(*only, "Sign-in from the link failed")) << only->errors();
  EXPECT_EQ((only->output() + only->errors()).find("quiet-secret-2"), std::string::npos);
  only->sendSignal(SIGTERM);
  ASSERT_TRUE(only->waitForExit(30));
}

}  // namespace
}  // namespace tovra
