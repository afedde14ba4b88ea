#include "app/core/log/app_logger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovra {
namespace {

struct Captured {
  std::vector<std::string> console, breadcrumbs, errors;
};

class AppLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLogger::setConsoleSink([this](AppLogger::Level, const std::string& line, const std::string* error) {
      got.console.push_back(error ? line + " | " + *error : line);
    });
    AppLogger::setBreadcrumbSink([this](const std::string& line) { got.breadcrumbs.push_back(line); });
    AppLogger::setErrorSink([this](const std::string& error, const std::optional<std::string>& stack,
                                   const std::string& line) {
      got.errors.push_back(error + " / " + (stack ? *stack : "no stack") + " / " + line);
    });
  }
  void TearDown() override {
    AppLogger::setConsoleSink(nullptr);
    AppLogger::setBreadcrumbSink(nullptr);
    AppLogger::setErrorSink(nullptr);
  }
  Captured got;
};

TEST_F(AppLoggerTest, EachLevelReachesItsSinks) {
  AppLogger::debug("Main", "quiet");
  AppLogger::info("Main", "x");
  AppLogger::warning("Sync", "failed to pull", "HTTP 500");
  AppLogger::error("Repo", "write failed", "disk full");
  AppLogger::error("Repo", "with trace", "oops", "#0 frame");

  EXPECT_EQ(got.console, (std::vector<std::string>{"[Main] quiet", "[Main] x", "[Sync] failed to pull | HTTP 500",
                                                   "[Repo] write failed | disk full", "[Repo] with trace | oops"}));
  // Debug leaves no breadcrumb; a warning's breadcrumb omits the error text.
  EXPECT_EQ(got.breadcrumbs, (std::vector<std::string>{"[Main] x", "[Sync] failed to pull"}));
  EXPECT_EQ(got.errors, (std::vector<std::string>{"disk full / no stack / [Repo] write failed",
                                                  "oops / #0 frame / [Repo] with trace"}));
}

TEST_F(AppLoggerTest, AThrowingSinkNeverReachesTheCaller) {
  AppLogger::setBreadcrumbSink([](const std::string&) { throw std::runtime_error("sink down"); });
  EXPECT_NO_THROW(AppLogger::info("Main", "still fine"));
  EXPECT_EQ(got.console.back(), "[Main] still fine");
}

}  // namespace
}  // namespace tovra
