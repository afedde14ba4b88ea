// Which thread counts as the UI thread: the one iterating the default main context, and between loop
// steps the one known to do so; never another thread, whether or not the loop is running meanwhile.
#include "app/core/async/ui_thread.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/core/async/completer.h"
#include "app/core/async/main_loop.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/spawn.h"
#include "app/core/async/stream.h"
#include "app/core/async/worker.h"

namespace tovra {
namespace {

bool askedFromAnotherThread() {
  bool answer = true;
  std::thread([&answer] { answer = onUiThread(); }).join();
  return answer;
}

Task<bool> askedInsideALoopIteration() {
  Completer<bool> answer;
  postToMain([answer]() mutable { answer.complete(onUiThread()); });
  co_return co_await answer.future();
}

Task<bool> askedByAWorkerWhileTheLoopRuns() {
  co_return co_await onWorker([] { return onUiThread(); });
}

TEST(UiThread, IsTheThreadDrivingTheLoopAndNoOther) {
  EXPECT_TRUE(onUiThread()) << "between loop steps";
  EXPECT_TRUE(runUntilComplete(askedInsideALoopIteration()));
  EXPECT_FALSE(askedFromAnotherThread()) << "while nobody iterates the loop";
  EXPECT_FALSE(runUntilComplete(askedByAWorkerWhileTheLoopRuns()));
  EXPECT_TRUE(onUiThread()) << "asking from elsewhere changed nothing";
}

#ifndef NDEBUG
void touchUiState() { TOVRA_ASSERT_UI_THREAD(); }

TEST(UiThreadDeathTest, TheAssertionAbortsOffTheUiThreadNamingTheFunction) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the statement starts a thread
  touchUiState();
  EXPECT_DEATH(
      {
        touchUiState();  // in the child too, the test's thread is the UI thread before another one asks
        std::thread(touchUiState).join();
      },
      "touchUiState.* must run on the UI thread");
}

Task<void> nothing() { co_return; }

// Their state has no lock: a worker hands its result over to the UI thread instead.
TEST(UiThreadDeathTest, TheThreadSeamsAbortOffTheUiThreadNamingTheirFunction) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the statements start threads
  ASSERT_TRUE(onUiThread()) << "the test's thread, in the death tests' children too, before another asks";
  Completer<int> completer;
  Stream<int> stream;
  auto listening = stream.listen([](int) {});
  struct Case {
    const char* function;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"Completer<.*>::complete", [&] { completer.complete(1); }},
      {"Completer<.*>::completeError", [&] { completer.completeError(std::make_exception_ptr(std::runtime_error("x"))); }},
      {"Stream<.*>::add", [&] { stream.add(1); }},
      {"spawn", [] { spawn(nothing(), "test"); }},
  };
  for (const Case& c : cases)
    EXPECT_DEATH(std::thread(c.call).join(), std::string(c.function) + ".* must run on the UI thread") << c.function;
}
#endif

}  // namespace
}  // namespace tovra
