// Which thread counts as the UI thread: the one iterating the default main context, and between loop
// steps the one known to do so; never another thread, whether or not the loop is running meanwhile.
#include "app/core/async/ui_thread.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/core/async/completer.h"
#include "app/core/async/main_loop.h"
#include "app/core/async/run_until_complete.h"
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
#endif

}  // namespace
}  // namespace tovra
