#include "app/platform/state/provider_container.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/platform/state/future_provider.h"
#include "app/platform/state/provider.h"
#include "app/platform/state/state_provider.h"

namespace tovra {
namespace {

using Log = std::vector<std::string>;
using Changes = std::vector<std::pair<int, int>>;

// ---- dependency recompute ----

TEST(ProviderDependencies, WatchersRecomputeOnChangeReadersKeepTheirFirstValue) {
  const auto counter = StateProvider<int>([](Ref&) { return 1; });
  const auto doubled = Provider<int>([&](Ref& ref) { return 2 * ref.watch(counter); });
  const auto peeked = Provider<int>([&](Ref& ref) { return ref.read(counter); });
  ProviderContainer container;
  EXPECT_EQ(container.read(doubled), 2);
  EXPECT_EQ(container.read(peeked), 1);

  container.read(counter.notifier()).set(5);

  EXPECT_EQ(container.read(doubled), 10);
  EXPECT_EQ(container.read(peeked), 1);
}

TEST(ProviderDependencies, UnwatchedProvidersRecomputeOnReadListenedOnesAtOnce) {
  const auto counter = StateProvider<int>([](Ref&) { return 0; });
  int lazyBuilds = 0, eagerBuilds = 0;
  const auto lazy = Provider<int>([&](Ref& ref) { return ++lazyBuilds, ref.watch(counter); });
  const auto eager = Provider<int>([&](Ref& ref) { return ++eagerBuilds, ref.watch(counter); });
  ProviderContainer container;
  container.read(lazy);
  Changes heard;
  auto subscription = container.listen(eager, [&](int previous, int next) { heard.emplace_back(previous, next); });

  container.read(counter.notifier()).set(1);
  container.read(counter.notifier()).set(2);

  // The listened provider recomputed before each set() returned; the other waits for a reader.
  EXPECT_EQ(eagerBuilds, 3);
  EXPECT_EQ(heard, (Changes{{0, 1}, {1, 2}}));
  EXPECT_EQ(lazyBuilds, 1);
  EXPECT_EQ(container.read(lazy), 2);
  EXPECT_EQ(lazyBuilds, 2);
}

TEST(ProviderDependencies, DiamondComputesOncePerChangeAndNeverSeesMixedInputs) {
  const auto source = StateProvider<int>([](Ref&) { return 1; });
  const auto twice = Provider<int>([&](Ref& ref) { return 2 * ref.watch(source); });
  const auto thrice = Provider<int>([&](Ref& ref) { return 3 * ref.watch(source); });
  std::vector<std::pair<int, int>> inputs;
  const auto sum = Provider<int>([&](Ref& ref) {
    inputs.emplace_back(ref.watch(twice), ref.watch(thrice));
    return inputs.back().first + inputs.back().second;
  });
  ProviderContainer container;
  auto subscription = container.listen(sum, [](int, int) {});

  for (int v : {2, 3, 4}) container.read(source.notifier()).set(v);

  EXPECT_EQ(inputs, (std::vector<std::pair<int, int>>{{2, 3}, {4, 6}, {6, 9}, {8, 12}}));
  EXPECT_EQ(container.read(sum), 20);
}

TEST(ProviderDependencies, AnUnchangedIntermediateValueStopsTheRecompute) {
  const auto counter = StateProvider<int>([](Ref&) { return 0; });
  const auto parity = Provider<int>([&](Ref& ref) { return ref.watch(counter) % 2; });
  int labelBuilds = 0;
  const auto label = Provider<std::string>([&](Ref& ref) {
    ++labelBuilds;
    return ref.watch(parity) ? std::string("odd") : std::string("even");
  });
  ProviderContainer container;
  std::vector<std::string> heard;
  auto subscription =
      container.listen(label, [&](const std::string&, const std::string& next) { heard.push_back(next); });

  struct Step {
    int set;
    int builds;  // of label, so far
  };
  const Step steps[] = {{2, 1}, {4, 1}, {5, 2}, {7, 2}, {8, 3}};
  for (const auto& s : steps) {
    container.read(counter.notifier()).set(s.set);
    EXPECT_EQ(labelBuilds, s.builds) << "after setting " << s.set;
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"odd", "even"}));
}

TEST(ProviderDependencies, OnlyWhatTheLatestComputationWatchedCounts) {
  const auto useFirst = StateProvider<bool>([](Ref&) { return true; });
  const auto first = StateProvider<int>([](Ref&) { return 1; });
  const auto second = StateProvider<int>([](Ref&) { return 2; });
  int builds = 0;
  const auto chosen = Provider<int>([&](Ref& ref) {
    ++builds;
    return ref.watch(useFirst) ? ref.watch(first) : ref.watch(second);
  });
  ProviderContainer container;
  auto subscription = container.listen(chosen, [](int, int) {});
  container.read(useFirst.notifier()).set(false);
  EXPECT_EQ(builds, 2);

  container.read(first.notifier()).set(10);  // no longer watched
  EXPECT_EQ(builds, 2);
  container.read(second.notifier()).set(20);
  EXPECT_EQ(builds, 3);
  EXPECT_EQ(container.read(chosen), 20);
}

// ---- listen ----

TEST(ProviderListen, HearsLaterChangesOnlyAsPreviousAndNext) {
  const auto counter = StateProvider<int>([](Ref&) { return 0; });
  ProviderContainer container;
  Changes heard;
  auto subscription = container.listen(counter, [&](int previous, int next) { heard.emplace_back(previous, next); });
  EXPECT_TRUE(heard.empty());  // nothing at subscription

  for (int v : {1, 1, 3, 3, 0}) container.read(counter.notifier()).set(v);  // equal values tell nobody

  EXPECT_EQ(heard, (Changes{{0, 1}, {1, 3}, {3, 0}}));
}

TEST(ProviderListen, AListenerMayReadWhatItListensToAndWhatWatchesIt) {
  const auto counter = StateProvider<int>([](Ref&) { return 0; });
  int builds = 0;
  const auto stamped = Provider<int>([&](Ref& ref) { return 100 * ++builds + ref.watch(counter); });
  const auto doubled = Provider<int>([&](Ref& ref) { return 2 * ref.watch(stamped); });
  ProviderContainer container;
  std::vector<int> seen;
  auto subscription = container.listen(stamped, [&](int, int next) {
    seen.push_back(next);
    seen.push_back(container.read(stamped));
    seen.push_back(container.read(doubled));
  });
  container.read(counter.notifier()).set(1);
  container.invalidate(stamped);
  EXPECT_EQ(seen, (std::vector<int>{201, 201, 402, 301, 301, 602}));
}

TEST(ProviderListen, CancelledOrDestroyedSubscriptionsHearNothingMore) {
  const auto counter = StateProvider<int>([](Ref&) { return 0; });
  ProviderContainer container;
  int cancelledHeard = 0, destroyedHeard = 0, keptHeard = 0;
  auto cancelled = container.listen(counter, [&](int, int) { ++cancelledHeard; });
  auto kept = container.listen(counter, [&](int, int) { ++keptHeard; });
  {
    auto destroyed = container.listen(counter, [&](int, int) { ++destroyedHeard; });
    container.read(counter.notifier()).set(1);
  }
  cancelled.cancel();
  EXPECT_FALSE(cancelled.active());
  container.read(counter.notifier()).set(2);

  EXPECT_EQ(cancelledHeard, 1);
  EXPECT_EQ(destroyedHeard, 1);
  EXPECT_EQ(keptHeard, 2);
}

TEST(ProviderListen, AThrowingListenerDoesNotStopTheOthers) {
  const auto counter = StateProvider<int>([](Ref&) { return 0; });
  ProviderContainer container;
  int heard = 0;
  auto bad = container.listen(counter, [](int, int) { throw std::runtime_error("listener failed"); });
  auto good = container.listen(counter, [&](int, int) { ++heard; });
  EXPECT_NO_THROW(container.read(counter.notifier()).set(1));
  EXPECT_EQ(heard, 1);
}

TEST(ProviderListen, ASubscriptionMayOutliveItsContainer) {
  const auto counter = StateProvider<int>([](Ref&) { return 0; });
  ProviderSubscription subscription;
  {
    ProviderContainer container;
    subscription = container.listen(counter, [](int, int) {});
    EXPECT_TRUE(subscription.active());
  }
  EXPECT_FALSE(subscription.active());
  subscription.cancel();  // must not touch the freed container
}

TEST(ProviderListen, RefListenLastsAsLongAsTheComputation) {
  const auto trigger = StateProvider<int>([](Ref&) { return 0; });
  const auto counter = StateProvider<int>([](Ref&) { return 0; });
  Log log;
  const auto watcher = Provider<int>([&](Ref& ref) {
    int generation = ref.watch(trigger);
    ref.listen(counter, [&log, generation](int previous, int next) {
      log.push_back("gen " + std::to_string(generation) + ": " + std::to_string(previous) + "->" +
                    std::to_string(next));
    });
    return generation;
  });
  ProviderContainer container;
  container.read(watcher);
  container.read(counter.notifier()).set(1);
  container.read(trigger.notifier()).set(1);  // ends the first computation and its listener
  container.read(watcher);
  container.read(counter.notifier()).set(2);
  EXPECT_EQ(log, (Log{"gen 0: 0->1", "gen 1: 1->2"}));
}

// ---- invalidate, refresh, disposal ----

// What ends a computation: each case must run the disposal callbacks newest first, before the body
// runs again.
TEST(ProviderDisposal, CallbacksRunInReverseOrderBeforeTheNextComputation) {
  struct Case {
    const char* trigger;
    bool recomputes;
  };
  const Case cases[] = {{"invalidate", true}, {"ref.invalidateSelf", true}, {"watched change", true},
                        {"container end", false}};
  for (const auto& c : cases) {
    Log log;
    const auto input = StateProvider<int>([](Ref&) { return 0; });
    std::function<void()> invalidateSelf;
    int builds = 0;
    const auto subject = Provider<int>([&](Ref& ref) {
      log.push_back("build " + std::to_string(++builds));
      ref.onDispose([&] { log.push_back("dispose first"); });
      ref.onDispose([&] { log.push_back("dispose second"); });
      invalidateSelf = [ref] { ref.invalidateSelf(); };
      return ref.watch(input);
    });
    {
      ProviderContainer container;
      container.read(subject);
      const std::string trigger = c.trigger;
      if (trigger == "invalidate") container.invalidate(subject);
      if (trigger == "ref.invalidateSelf") invalidateSelf();
      if (trigger == "watched change") container.read(input.notifier()).set(1);
      if (trigger != "container end") {
        log.push_back("reader");
        container.read(subject);
        EXPECT_EQ(log, (Log{"build 1", "dispose second", "dispose first", "reader", "build 2"})) << c.trigger;
      }
    }
    if (!c.recomputes) {
      EXPECT_EQ(log, (Log{"build 1", "dispose second", "dispose first"})) << c.trigger;
    }
  }
}

TEST(ProviderDisposal, InvalidateRecomputesAtOnceOnlyWhenListened) {
  int builds = 0;
  const auto subject = Provider<int>([&](Ref&) { return ++builds; });
  ProviderContainer container;
  container.read(subject);
  container.invalidate(subject);
  EXPECT_EQ(builds, 1);  // nobody listens: waits for a reader
  EXPECT_EQ(container.read(subject), 2);

  Changes heard;
  auto subscription = container.listen(subject, [&](int previous, int next) { heard.emplace_back(previous, next); });
  container.invalidate(subject);
  EXPECT_EQ(heard, (Changes{{2, 3}}));
  EXPECT_EQ(container.refresh(subject), 4);
}

TEST(ProviderDisposal, InvalidatingAProviderNeverReadDoesNothing) {
  int builds = 0;
  const auto subject = Provider<int>([&](Ref&) { return ++builds; });
  ProviderContainer container;
  container.invalidate(subject);
  EXPECT_FALSE(container.exists(subject));
  EXPECT_EQ(builds, 0);
}

// An invalidated root that computes the same object again (the process-wide repository) leaves the
// services built on it alone.
TEST(ProviderDisposal, TheSameValueAfterInvalidationLeavesWatchersAlone) {
  auto repository = std::make_shared<int>(42);
  const auto repositoryProvider = Provider<std::shared_ptr<int>>([&](Ref&) { return repository; });
  Log log;
  const auto serviceProvider = Provider<std::string>([&](Ref& ref) {
    ref.watch(repositoryProvider);
    ref.onDispose([&] { log.push_back("service disposed"); });
    return std::string("service");
  });
  ProviderContainer container;
  auto subscription = container.listen(serviceProvider, [](const std::string&, const std::string&) {});
  container.invalidate(repositoryProvider);
  EXPECT_TRUE(log.empty());

  repository = std::make_shared<int>(43);
  container.invalidate(repositoryProvider);
  EXPECT_EQ(log, (Log{"service disposed"}));
}

TEST(ProviderDisposal, ContainerEndDisposesWatchersBeforeWhatTheyWatch) {
  Log log;
  const auto root = Provider<int>([&](Ref& ref) {
    ref.onDispose([&] { log.push_back("root"); });
    return 1;
  });
  const auto middle = Provider<int>([&](Ref& ref) {
    ref.onDispose([&] { log.push_back("middle"); });
    return ref.watch(root) + 1;
  });
  const auto top = Provider<int>([&](Ref& ref) {
    ref.onDispose([&] { log.push_back("top"); });
    return ref.watch(middle) + 1;
  });
  {
    ProviderContainer container;
    container.read(root);  // created first, so creation order alone would dispose it last anyway...
    container.read(top);
    container.invalidate(middle);  // ...but a recomputed middle is newer than top
    container.read(top);
    log.clear();
  }
  EXPECT_EQ(log, (Log{"top", "middle", "root"}));
}

// The app's shutdown disposes the graph while its views still hold the container: the services go
// newest first (a later one may use an earlier one until its end), once, and nothing is built again.
TEST(ProviderDisposal, DisposeEndsUnrelatedProvidersNewestFirstOnceAndRefusesLaterReads) {
  Log log;
  auto named = [&log](const char* name) {
    return Provider<int>([&log, name](Ref& ref) {
      ref.onDispose([&log, name] { log.push_back(name); });
      return 1;
    });
  };
  const auto repository = named("repository");
  const auto tracking = named("tracking");
  const auto reporter = named("reporter");
  {
    ProviderContainer container;
    container.read(repository);
    container.read(reporter);
    container.read(tracking);
    container.dispose();
    EXPECT_EQ(log, (Log{"tracking", "reporter", "repository"}));
    EXPECT_FALSE(container.exists(tracking));
    EXPECT_THROW(container.read(tracking), ProviderDisposedError);
    container.dispose();
  }
  EXPECT_EQ(log, (Log{"tracking", "reporter", "repository"}));
}

TEST(ProviderDisposal, ARefOfAnEndedComputationIsDead) {
  std::optional<Ref> kept;
  const auto other = Provider<int>([](Ref&) { return 7; });
  const auto subject = Provider<int>([&](Ref& ref) {
    kept = ref;
    return 1;
  });
  ProviderContainer container;
  container.read(subject);
  EXPECT_TRUE(kept->mounted());
  EXPECT_EQ(kept->read(other), 7);

  container.invalidate(subject);

  EXPECT_FALSE(kept->mounted());
  EXPECT_THROW(kept->read(other), ProviderDisposedError);
  bool ran = false;
  kept->onDispose([&] { ran = true; });
  EXPECT_TRUE(ran);  // too late to wait: runs at once
}

// ---- overrides ----

const auto preferencesProvider =
    Provider<std::string*>::requireOverride("sharedPreferencesProvider must be overridden in main",
                                            {.name = "sharedPreferencesProvider"});

TEST(ProviderOverrides, AProviderThatMustBeOverriddenNamesItselfWhenReadWithoutOne) {
  const auto syncReader = Provider<std::string>([](Ref& ref) { return *ref.watch(preferencesProvider); });
  const auto asyncReader = FutureProvider<std::string>([](Ref ref) -> Task<std::string> {
    co_return *ref.watch(preferencesProvider);
  });
  const std::string message = "sharedPreferencesProvider must be overridden in main";
  ProviderContainer container;

  try {
    container.read(preferencesProvider);
    ADD_FAILURE() << "read without an override succeeded";
  } catch (const UnimplementedError& e) {
    EXPECT_EQ(e.what(), message);
  }
  try {
    container.read(syncReader);
    ADD_FAILURE() << "a watcher read without an override succeeded";
  } catch (const UnimplementedError& e) {
    EXPECT_EQ(e.what(), message);
  }
  auto state = container.read(asyncReader);
  ASSERT_TRUE(state.hasError());
  EXPECT_EQ(state.errorMessage(), message);
}

TEST(ProviderOverrides, TheOverriddenValueReachesEveryReader) {
  std::string store = "the store";
  const auto reader = Provider<std::string>([](Ref& ref) { return *ref.watch(preferencesProvider) + " (read)"; });
  ProviderContainer container({preferencesProvider.overrideWithValue(&store)});
  EXPECT_EQ(container.read(preferencesProvider), &store);
  EXPECT_EQ(container.read(reader), "the store (read)");

  ProviderContainer other;  // overrides belong to one container
  EXPECT_THROW(other.read(reader), UnimplementedError);
}

TEST(ProviderOverrides, BodiesOfEveryKindCanBeReplaced) {
  const auto service = Provider<std::string>([](Ref&) { return std::string("real"); });
  const auto flag = StateProvider<bool>([](Ref&) { return false; });
  const auto remote = FutureProvider<int>([](Ref) -> Task<int> { co_return 1; });
  ProviderContainer container({
      service.overrideWith([](Ref&) { return std::string("fake"); }),
      flag.overrideWith([](Ref&) { return true; }),
      remote.overrideWith([](Ref) -> Task<int> { co_return 2; }),
  });
  EXPECT_EQ(container.read(service), "fake");
  EXPECT_TRUE(container.read(flag));
  EXPECT_EQ(runUntilComplete(container.read(remote.future())), 2);
}

TEST(ProviderOverrides, OverridingOneProviderTwiceIsRejected) {
  std::string a, b;
  EXPECT_THROW(ProviderContainer({preferencesProvider.overrideWithValue(&a), preferencesProvider.overrideWithValue(&b)}),
               std::invalid_argument);
}

// ---- auto-dispose ----

TEST(ProviderAutoDispose, GoesOnceNothingListensOrWatches) {
  Log log;
  int builds = 0;
  const auto version = Provider<int>(
      [&](Ref& ref) {
        ref.onDispose([&] { log.push_back("disposed"); });
        return ++builds;
      },
      {.name = "packageInfoProvider", .autoDispose = true});
  const auto forever = Provider<int>([](Ref&) { return 0; });
  ProviderContainer container;
  container.read(forever);

  auto subscription = container.listen(version, [](int, int) {});
  drainMainContext();
  EXPECT_TRUE(container.exists(version));  // listened: stays

  subscription.cancel();
  EXPECT_TRUE(container.exists(version));  // checked on the next loop turn
  drainMainContext();
  EXPECT_FALSE(container.exists(version));
  EXPECT_EQ(log, (Log{"disposed"}));
  EXPECT_TRUE(container.exists(forever));

  EXPECT_EQ(container.read(version), 2);  // a read once is disposed after this turn too
  drainMainContext();
  EXPECT_FALSE(container.exists(version));
}

TEST(ProviderAutoDispose, StaysWhileAListenedProviderWatchesIt) {
  const auto shortLived = Provider<int>([](Ref&) { return 1; }, {.autoDispose = true});
  const auto watcher = Provider<int>([&](Ref& ref) { return ref.watch(shortLived) + 1; });
  ProviderContainer container;
  auto subscription = container.listen(watcher, [](int, int) {});
  drainMainContext();
  EXPECT_TRUE(container.exists(shortLived));
}

// ---- errors of bodies ----

TEST(ProviderErrors, AFailingBodyFailsEveryReadUntilItComputesAgain) {
  const auto input = StateProvider<int>([](Ref&) { return -1; });
  int builds = 0;
  const auto checked = Provider<int>([&](Ref& ref) {
    ++builds;
    int v = ref.watch(input);
    if (v < 0) throw std::runtime_error("negative");
    return v;
  });
  ProviderContainer container;
  EXPECT_THROW(container.read(checked), std::runtime_error);
  EXPECT_THROW(container.read(checked), std::runtime_error);
  EXPECT_EQ(builds, 1);
  container.read(input.notifier()).set(3);
  EXPECT_EQ(container.read(checked), 3);
}

TEST(ProviderErrors, AProviderThatReadsItselfFailsWithACycleError) {
  struct Pair {
    std::unique_ptr<Provider<int>> a, b;
  } pair;
  pair.a = std::make_unique<Provider<int>>([&](Ref& ref) { return ref.watch(*pair.b) + 1; }, ProviderOptions{.name = "a"});
  pair.b = std::make_unique<Provider<int>>([&](Ref& ref) { return ref.watch(*pair.a) + 1; }, ProviderOptions{.name = "b"});
  ProviderContainer container;
  try {
    container.read(*pair.a);
    ADD_FAILURE() << "a cycle was read";
  } catch (const ProviderCycleError& e) {
    EXPECT_STREQ(e.what(), "a depends on itself");
  }
}

// ---- threads ----

#ifndef NDEBUG
TEST(ProviderContainerDeathTest, UseFromAnotherThreadAbortsNamingTheOperation) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the statements start threads
  const auto counter = StateProvider<int>([](Ref&) { return 1; });
  const auto other = Provider<int>([](Ref&) { return 7; });
  std::optional<Ref> kept;  // as a notifier keeps it for its operations
  const auto subject = Provider<int>([&](Ref& ref) {
    kept = ref;
    return ref.watch(counter);
  });
  ProviderContainer container;  // made on the UI thread, which uses it freely
  EXPECT_EQ(container.read(subject), 1);
  StateController<int>& controller = container.read(counter.notifier());
  struct Case {
    const char* operation;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"ProviderContainer::read", [&] { container.read(other); }},
      {"ProviderContainer::listen", [&] { auto subscription = container.listen(counter, [](int, int) {}); }},
      {"ProviderContainer::invalidate", [&] { container.invalidate(subject); }},
      {"Ref::read", [&] { kept->read(other); }},
      {"Notifier<.*>::setState", [&] { controller.set(2); }},
  };
  for (const Case& c : cases)
    EXPECT_DEATH(std::thread(c.call).join(), std::string(c.operation) + ".* must run on the UI thread") << c.operation;
}
#endif

}  // namespace
}  // namespace tovra
