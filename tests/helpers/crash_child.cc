// A program for the crash tests: sets crash reporting up over a crash directory, leaves a user and a
// breadcrumb in the report scope, then dies.
//
//   crash_child <crash dir> segv|throw [dsn]
//
// "segv" writes through a bad pointer; "throw" lets an exception escape main after a turn of the loop.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/core/async/virtual_scheduler.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/log/app_logger.h"
#include "app/platform/crash/crash_reporter.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: crash_child <crash dir> segv|throw [dsn]\n");
    return 2;
  }
  const std::string mode = argv[2];
  const std::string dsn = argc > 3 ? argv[3] : "";
  tovra::runUntilComplete(tovra::CrashReporter::initialize("test", dsn, argv[1]));
  tovra::CrashReporter::setUser("user-7");
  tovra::AppLogger::info("Main", "about to crash");
  std::printf("ready\n");
  std::fflush(stdout);
  if (mode == "segv") {
    volatile int* bad = reinterpret_cast<int*>(16);
    *bad = 1;
  }
  if (mode == "throw") {
    tovra::drainMainContext();
    throw std::runtime_error("the loop gave up");
  }
  return 3;
}
