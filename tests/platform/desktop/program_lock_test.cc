#include "app/platform/desktop/program_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <utility>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "tests/support/test_env.h"

extern char** environ;

namespace tovra {
namespace {

using namespace std::chrono_literals;

// Two programs would write the same records: one holder at a time, also within one process (two opens),
// and the lock is free again once its holder lets go.
TEST(ProgramLock, OneHolderAtATimeUntilItLetsGo) {
  testing::TempDir dir;
  std::optional<ProgramLock> first = ProgramLock::tryTake(dir.path());
  ASSERT_TRUE(first);
  EXPECT_FALSE(ProgramLock::tryTake(dir.path())) << "a second holder beside the first";

  ProgramLock moved = std::move(*first);
  first.reset();
  EXPECT_FALSE(ProgramLock::tryTake(dir.path())) << "the lock went with the object moved from";

  { ProgramLock gone = std::move(moved); }
  EXPECT_TRUE(ProgramLock::tryTake(dir.path()));
}

// A holder in another process that ends without letting go (it exits, is killed, crashes): the kernel
// lets go of the lock, and the next start gets it without waiting for a limit.
TEST(ProgramLock, AHolderThatEndsHoweverItEndsLetsGo) {
  struct Case {
    const char* how;
    int signal;  // 0: it exits by itself
  };
  for (const Case c : {Case{"exits", 0}, Case{"killed", SIGKILL}, Case{"crashes", SIGABRT}}) {
    SCOPED_TRACE(c.how);
    testing::TempDir dir;
    int taken[2];
    int release[2];
    ASSERT_EQ(::pipe(taken), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
      std::optional<ProgramLock> lock = ProgramLock::tryTake(dir.path());
      const char held = lock ? 'y' : 'n';
      (void)!::write(taken[1], &held, 1);
      char go;
      (void)!::read(release[0], &go, 1);  // until the test lets it end, or kills it
      ::_exit(0);                         // without destroying the lock
    }
    char held = 0;
    ASSERT_EQ(::read(taken[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    EXPECT_FALSE(ProgramLock::tryTake(dir.path())) << "taken while the other process holds it";

    if (c.signal) {
      ::kill(holder, c.signal);
    } else {
      ASSERT_EQ(::write(release[1], "x", 1), 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(ProgramLock::tryTake(dir.path())) << "still held after its holder ended";
    for (int fd : {taken[0], taken[1], release[0], release[1]}) ::close(fd);
  }
}

// The program starts helpers that may outlive it: none of them keeps the lock once the program is gone.
TEST(ProgramLock, AProgramTheHolderStartedDoesNotKeepIt) {
  testing::TempDir dir;
  std::optional<ProgramLock> lock = ProgramLock::tryTake(dir.path());
  ASSERT_TRUE(lock);
  pid_t helper = 0;
  char sleep[] = "sleep";
  char seconds[] = "60";
  char* argv[] = {sleep, seconds, nullptr};
  ASSERT_EQ(::posix_spawnp(&helper, "sleep", nullptr, nullptr, argv, environ), 0);

  lock.reset();
  EXPECT_TRUE(ProgramLock::tryTake(dir.path())) << "the helper kept the lock";
  ::kill(helper, SIGKILL);
  ::waitpid(helper, nullptr, 0);
}

// A start waits for a program that is ending, looking again until it lets go, but no longer than the
// limit: after that it goes on without the lock.
TEST(ProgramLock, TakeWaitsForTheHolderAtMostTheLimit) {
  struct Case {
    const char* name;
    bool held;
    std::optional<Duration> holderLetsGoAfter;  // none: never
    bool taken;
    Duration waited;
  };
  const Case cases[] = {
      {"nobody holds it", false, std::nullopt, true, 0s},
      {"the holder ends after 3 s", true, 3s, true, 3s},
      {"the holder never ends", true, std::nullopt, false, 15s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualScheduler clock;
    ScopedScheduler use(clock);
    testing::TempDir dir;
    std::optional<ProgramLock> holder;
    if (c.held) holder = ProgramLock::tryTake(dir.path());
    if (c.holderLetsGoAfter) clock.schedule(*c.holderLetsGoAfter, [&] { holder.reset(); });

    ProgramLock::Taken taken = runUntilComplete(ProgramLock::take(dir.path(), 15s));
    EXPECT_EQ(taken.lock.has_value(), c.taken);
    EXPECT_EQ(taken.waited, c.waited);
    if (taken.lock) {
      EXPECT_FALSE(holder) << "taken while the holder still held it";
    }
    holder.reset();
  }
}

}  // namespace
}  // namespace tovra
