#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/core/async/delay.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/spawn.h"
#include "app/core/async/stream.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/platform/state/future_provider.h"
#include "app/platform/state/provider.h"
#include "app/platform/state/provider_container.h"
#include "app/platform/state/state_provider.h"
#include "app/platform/state/stream_provider.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
using States = std::vector<std::string>;

// "loading", "error(boom)", the value, or a mix such as "loading error(boom) 1" while reloading.
template <typename T>
std::string show(const AsyncValue<T>& v) {
  std::string out;
  auto add = [&out](const std::string& part) { out += (out.empty() ? "" : " ") + part; };
  if (v.isLoading()) add("loading");
  if (v.hasError()) add("error(" + v.errorMessage() + ")");
  if (const T* value = v.valueOrNull()) {
    if constexpr (std::is_same_v<T, std::string>) {
      add(*value);
    } else {
      add(std::to_string(*value));
    }
  }
  return out;
}

template <typename T>
auto recordInto(States& states) {
  return [&states](const AsyncValue<T>&, const AsyncValue<T>& next) { states.push_back(show(next)); };
}

class AsyncProviderTest : public ::testing::Test {
 protected:
  VirtualScheduler clock;
  ScopedScheduler useClock{clock};
};

TEST_F(AsyncProviderTest, AReloadKeepsThePreviousOutcomeAndAnErrorKeepsTheLastValue) {
  std::deque<std::string> script = {"1", "error", "2"};
  const auto scripted = FutureProvider<int>([script = &script](Ref) -> Task<int> {
    std::string next = script->front();
    script->pop_front();
    co_await delay(1s);
    if (next == "error") throw std::runtime_error("boom");
    co_return std::stoi(next);
  });
  ProviderContainer container({}, noRetry);
  States states;
  auto subscription = container.listen(scripted, recordInto<int>(states));
  EXPECT_EQ(show(container.read(scripted)), "loading");

  clock.advance(1s);
  container.invalidate(scripted);
  clock.advance(1s);
  container.invalidate(scripted);
  clock.advance(1s);

  EXPECT_EQ(states, (States{"1", "loading 1", "error(boom) 1", "loading error(boom) 1", "2"}));
}

// A computation superseded by a newer one (here: a watched value changed while it ran) never writes its
// result, whether it would finish after the newer one, before it, or with an error.
TEST_F(AsyncProviderTest, ASupersededComputationNeverOverwritesANewerOne) {
  struct Case {
    const char* name;
    int olderSeconds;
    bool olderFails;
    int newerSeconds;
  };
  const Case cases[] = {
      {"older finishes after the newer one", 10, false, 2},
      {"older finishes while the newer one runs", 3, false, 10},
      {"older fails after the newer one", 10, true, 2},
  };
  for (const auto& c : cases) {
    // (seconds to take, whether to fail)
    const auto plan = StateProvider<std::pair<int, bool>>([&c](Ref&) { return std::make_pair(c.olderSeconds, c.olderFails); });
    const auto slow = FutureProvider<std::string>([plan = &plan](Ref ref) -> Task<std::string> {
      auto [seconds, fails] = ref.watch(*plan);
      co_await delay(std::chrono::seconds(seconds));
      if (fails) throw std::runtime_error("older failed");
      co_return "took " + std::to_string(seconds) + "s";
    });
    ProviderContainer container({}, noRetry);
    States states;
    auto subscription = container.listen(slow, recordInto<std::string>(states));

    clock.advance(1s);
    container.read(plan.notifier()).set({c.newerSeconds, false});
    clock.advance(30s);

    const std::string newer = "took " + std::to_string(c.newerSeconds) + "s";
    EXPECT_EQ(states, States{newer}) << c.name;
    EXPECT_EQ(show(container.read(slow)), newer) << c.name;
  }
}

TEST_F(AsyncProviderTest, AnAwaitedFutureGetsTheResultOfTheComputationThatReplacedIt) {
  const auto seconds = StateProvider<int>([](Ref&) { return 10; });
  const auto slow = FutureProvider<std::string>([seconds = &seconds](Ref ref) -> Task<std::string> {
    int s = ref.watch(*seconds);
    co_await delay(std::chrono::seconds(s));
    co_return "took " + std::to_string(s) + "s";
  });
  ProviderContainer container({}, noRetry);
  std::string result;
  spawn([](ProviderContainer* c, const FutureProvider<std::string>* p, std::string* out) -> Task<void> {
    *out = co_await c->read(p->future());
  }(&container, &slow, &result),
        "test");

  clock.advance(1s);
  container.read(seconds.notifier()).set(2);
  clock.advance(30s);

  EXPECT_EQ(result, "took 2s");
}

// The pattern of a provider built from two others: it waits for both and computes again only when one
// of them starts a new computation, not at each of their state changes.
TEST_F(AsyncProviderTest, WatchingAnotherFutureWaitsForItAndFollowsItsNewComputations) {
  const auto version = StateProvider<int>([](Ref&) { return 1; });
  const auto categories = FutureProvider<std::string>([version = &version](Ref ref) -> Task<std::string> {
    int v = ref.watch(*version);
    co_await delay(1s);
    co_return "categories v" + std::to_string(v);
  });
  const auto settings = FutureProvider<std::string>([](Ref) -> Task<std::string> {
    co_await delay(2s);
    co_return std::string("settings");
  });
  int builds = 0;
  const auto effective =
      FutureProvider<std::string>([c = &categories, s = &settings, builds = &builds](Ref ref) -> Task<std::string> {
        ++*builds;
        auto first = co_await ref.watch(c->future());
        auto second = co_await ref.watch(s->future());
        co_return first + " + " + second;
      });
  ProviderContainer container({}, noRetry);

  EXPECT_EQ(runUntilComplete(container.read(effective.future())), "categories v1 + settings");
  container.read(version.notifier()).set(2);
  EXPECT_EQ(runUntilComplete(container.read(effective.future())), "categories v2 + settings");
  EXPECT_EQ(builds, 2);
}

TEST_F(AsyncProviderTest, ListenersMayAwaitOrInvalidateAProviderAsItTurnsLoading) {
  int runs = 0;
  const auto numbered = FutureProvider<int>([runs = &runs](Ref) -> Task<int> {
    int mine = ++*runs;
    co_await delay(1s);
    co_return mine;
  });
  ProviderContainer container({}, noRetry);
  int awaited = 0;
  bool invalidated = false;
  auto subscription = container.listen(numbered, [&](const AsyncValue<int>&, const AsyncValue<int>& next) {
    if (!next.isLoading()) return;
    spawn([](ProviderContainer* c, const FutureProvider<int>* p, int* out) -> Task<void> {
      *out = co_await c->read(p->future());
    }(&container, &numbered, &awaited),
          "test");
    if (!std::exchange(invalidated, true)) container.invalidate(numbered);
  });
  EXPECT_EQ(runUntilComplete(container.read(numbered.future())), 1);

  container.invalidate(numbered);  // turns loading; the listener supersedes that computation at once
  clock.advance(5s);

  EXPECT_EQ(runs, 2);  // the superseded computation never started its body
  EXPECT_EQ(awaited, 2);
  EXPECT_EQ(show(container.read(numbered)), "2");
}

TEST_F(AsyncProviderTest, EndingTheContainerDropsRunningWorkAndFailsItsAwaiters) {
  const auto other = Provider<int>([](Ref&) { return 1; });
  bool resumedBody = false;
  const auto slow = FutureProvider<int>(
      [other = &other, resumed = &resumedBody](Ref ref) -> Task<int> {
        co_await delay(5s);
        *resumed = true;
        co_return ref.read(*other);  // the Ref is dead by now: throws, and the result is dropped anyway
      },
      {.name = "slowProvider"});
  auto container = std::make_unique<ProviderContainer>(std::vector<Override>{}, noRetry);
  std::string failure;
  spawn([](ProviderContainer* c, const FutureProvider<int>* p, std::string* out) -> Task<void> {
    try {
      co_await c->read(p->future());
      *out = "no error";
    } catch (const ProviderDisposedError& e) {
      *out = e.what();
    }
  }(container.get(), &slow, &failure),
        "test");

  container.reset();
  clock.advance(10s);

  EXPECT_TRUE(resumedBody);
  EXPECT_EQ(failure, "slowProvider was disposed before its value arrived");
}

TEST_F(AsyncProviderTest, RetryFollowsThePolicy) {
  struct Case {
    const char* name;
    RetryPolicy policy;
    int failures;
    bool programmingError;
    int wantAttempts;
    std::string wantState;
  };
  const Case cases[] = {
      {"no retry", noRetry, 1, false, 1, "error(offline)"},
      {"default: retried until it works", defaultRetry, 3, false, 4, "4"},
      {"default: gives up after ten retries", defaultRetry, 100, false, 11, "error(offline)"},
      {"default: programming errors are not retried", defaultRetry, 1, true, 1, "error(must be overridden)"},
  };
  for (const auto& c : cases) {
    int attempts = 0;
    const auto flaky = FutureProvider<int>(
        [c = &c, attempts = &attempts](Ref) -> Task<int> {
          ++*attempts;
          if (*attempts > c->failures) co_return *attempts;
          if (c->programmingError) throw UnimplementedError("must be overridden");
          throw std::runtime_error("offline");
        },
        {.retry = c.policy});
    ProviderContainer container;
    auto subscription = container.listen(flaky, [](const AsyncValue<int>&, const AsyncValue<int>&) {});
    clock.advance(10min);
    EXPECT_EQ(attempts, c.wantAttempts) << c.name;
    EXPECT_EQ(show(container.read(flaky)), c.wantState) << c.name;
  }
}

TEST_F(AsyncProviderTest, DefaultRetryBacksOffFrom200Milliseconds) {
  int attempts = 0;
  const auto flaky = FutureProvider<int>([attempts = &attempts](Ref) -> Task<int> {
    if (++*attempts < 4) throw std::runtime_error("offline");
    co_return *attempts;
  });
  ProviderContainer container;
  auto subscription = container.listen(flaky, [](const AsyncValue<int>&, const AsyncValue<int>&) {});
  struct Step {
    std::chrono::milliseconds advance;
    int attempts;
  };
  // Retries at 200 ms, then 400 ms and 800 ms after each failure.
  const Step steps[] = {{199ms, 1}, {1ms, 2}, {399ms, 2}, {1ms, 3}, {799ms, 3}, {1ms, 4}};
  for (const auto& s : steps) {
    clock.advance(s.advance);
    EXPECT_EQ(attempts, s.attempts) << "at " << clock.nowMicros();
  }
  EXPECT_EQ(show(container.read(flaky)), "4");
}

TEST_F(AsyncProviderTest, APendingRetryEndsWithItsProvider) {
  const auto failing = FutureProvider<int>([](Ref) -> Task<int> {
    throw std::runtime_error("offline");
    co_return 0;
  });
  {
    ProviderContainer container;
    container.read(failing);
    EXPECT_EQ(clock.timerCount(), 1u);
  }
  EXPECT_EQ(clock.timerCount(), 0u);
}

// ---- stream providers ----

TEST_F(AsyncProviderTest, AStreamProviderFollowsAStreamAndUnsubscribesWhenDone) {
  Stream<int> source;
  const auto latest = StreamProvider<int>([&source](Ref&) -> Stream<int>& { return source; });
  States states;
  {
    ProviderContainer container;
    auto subscription = container.listen(latest, recordInto<int>(states));
    EXPECT_EQ(show(container.read(latest)), "loading");
    EXPECT_EQ(source.listenerCount(), 1u);

    source.add(1);
    source.add(2);
    container.invalidate(latest);  // subscribes afresh, keeping the last event while it waits
    EXPECT_EQ(source.listenerCount(), 1u);
    source.add(3);
  }
  EXPECT_EQ(source.listenerCount(), 0u);
  EXPECT_EQ(states, (States{"1", "2", "loading 2", "3"}));
}

TEST_F(AsyncProviderTest, AStreamProviderWithASinkReportsErrorsAndDropsWhatAnOldSinkIsGiven) {
  using Event = std::variant<int, std::string>;  // a number, or an error's text
  Stream<Event> raw;
  std::optional<StreamSink<int>> firstSink;
  const auto numbers = StreamProvider<int>(
      [&](Ref& ref, StreamSink<int> sink) {
        if (!firstSink) firstSink = sink;
        auto subscription = std::make_shared<Stream<Event>::Subscription>(raw.listen([sink](const Event& e) {
          if (const auto* text = std::get_if<std::string>(&e)) {
            sink.addError(std::make_exception_ptr(std::runtime_error(*text)));
          } else {
            sink.add(std::get<int>(e));
          }
        }));
        ref.onDispose([subscription] { subscription->cancel(); });
      },
      {.retry = noRetry});
  ProviderContainer container;
  States states;
  auto subscription = container.listen(numbers, recordInto<int>(states));

  raw.add(std::string("refused"));
  EXPECT_EQ(clock.timerCount(), 0u);  // no retry
  raw.add(7);
  container.invalidate(numbers);
  firstSink->add(99);  // the first subscription is over
  EXPECT_FALSE(firstSink->active());
  raw.add(8);

  EXPECT_EQ(states, (States{"error(refused)", "7", "loading 7", "8"}));
}

TEST_F(AsyncProviderTest, AStreamProvidersFutureGivesTheFirstEventThenTheLatest) {
  Stream<int> source;
  const auto latest = StreamProvider<int>([&source](Ref&) -> Stream<int>& { return source; });
  ProviderContainer container;
  int first = 0;
  spawn([](ProviderContainer* c, const StreamProvider<int>* p, int* out) -> Task<void> {
    *out = co_await c->read(p->future());
  }(&container, &latest, &first),
        "test");
  source.add(5);
  source.add(6);
  drainMainContext();
  EXPECT_EQ(first, 5);
  EXPECT_EQ(runUntilComplete(container.read(latest.future())), 6);
}

}  // namespace
}  // namespace tovra
