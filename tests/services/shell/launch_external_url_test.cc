#include "app/services/shell/launch_external_url.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/log/app_logger.h"

namespace tovra {
namespace {

class LaunchExternalUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLogger::setConsoleSink([this](AppLogger::Level, const std::string& line, const std::string* error) {
      logged.push_back(error ? line + " | " + *error : line);
    });
  }
  void TearDown() override { AppLogger::setConsoleSink(nullptr); }

  UrlLauncher recorder() {
    return [this](std::string url) -> Task<void> {
      opened.push_back(url);
      if (failOpen) throw std::runtime_error("No application is registered as handling this file");
      co_return;
    };
  }

  std::vector<std::string> opened;
  std::vector<std::string> logged;
  bool failOpen = false;
};

TEST_F(LaunchExternalUrlTest, OpensOnlyWebAndMailAddresses) {
  struct Case {
    const char* text;
    const char* opens;  // nullptr: not opened
    bool warns;
  };
  const Case cases[] = {
      {"https://tovra.example/terms", "https://tovra.example/terms", false},
      {"  http://tovra.example/privacy?lang=de \n", "http://tovra.example/privacy?lang=de", false},
      {"HTTPS://Tovra.Example/", "HTTPS://Tovra.Example/", false},
      {"mailto:support@tovra.example?subject=Hi", "mailto:support@tovra.example?subject=Hi", false},
      {"file:///etc/passwd", nullptr, true},
      {"javascript:alert(1)", nullptr, true},
      {"ftp://files.example/x", nullptr, true},
      {"vscode://extension/run", nullptr, true},
      {"http:///no-host", nullptr, true},
      // Not an address at all: nothing happens and nothing is logged.
      {"not a url", nullptr, false},
      {"tovra.example/terms", nullptr, false},
      {"", nullptr, false},
  };
  for (const auto& c : cases) {
    opened.clear();
    logged.clear();
    runUntilComplete(launchExternalUrl(c.text, recorder()));
    if (c.opens)
      EXPECT_EQ(opened, std::vector<std::string>{c.opens}) << c.text;
    else
      EXPECT_TRUE(opened.empty()) << c.text;
    EXPECT_EQ(!logged.empty(), c.warns) << c.text << (logged.empty() ? "" : ": " + logged[0]);
    if (!logged.empty()) {
      EXPECT_EQ(logged[0].rfind("[RemoteConfigUiHelpers] Could not launch URL", 0), 0u) << logged[0];
    }
  }
}

TEST_F(LaunchExternalUrlTest, AFailureToOpenIsAWarningNotAnError) {
  failOpen = true;
  EXPECT_NO_THROW(runUntilComplete(launchExternalUrl("https://tovra.example/terms", recorder())));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "[RemoteConfigUiHelpers] Could not launch URL | No application is registered as handling this file");
}

}  // namespace
}  // namespace tovra
