#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/spawn.h"
#include "app/core/async/stream.h"
#include "app/core/async/virtual_scheduler.h"

namespace tovra {
namespace {

TEST(Stream, BroadcastsInOrderToCurrentListenersOnly) {
  Stream<std::string> events;
  std::vector<std::string> a, b;
  auto subA = events.listen([&](const std::string& e) { a.push_back(e); });
  events.add("one");
  auto subB = events.listen([&](const std::string& e) { b.push_back(e); });
  events.add("two");
  subA.cancel();
  events.add("three");
  EXPECT_EQ(a, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(b, (std::vector<std::string>{"two", "three"}));
}

TEST(Stream, ListenerMayCancelItselfOrOthersDuringDelivery) {
  Stream<int> events;
  std::vector<int> seen;
  Stream<int>::Subscription second;
  auto first = events.listen([&](int e) {
    seen.push_back(e);
    second.cancel();
  });
  second = events.listen([&](int e) { seen.push_back(100 + e); });
  events.add(1);
  events.add(2);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(events.listenerCount(), 1u);
}

TEST(Stream, SubscriptionMayOutliveTheStream) {
  Stream<int>::Subscription sub;
  {
    Stream<int> events;
    sub = events.listen([](int) {});
  }
  sub.cancel();  // must not touch the freed stream
  SUCCEED();
}

TEST(Stream, NextAwaitsTheFollowingEvent) {
  Stream<int> events;
  int got = 0;
  spawn([](Stream<int>* s, int* out) -> Task<void> { *out = co_await s->next(); }(&events, &got), "test");
  events.add(42);
  events.add(43);
  drainMainContext();
  EXPECT_EQ(got, 42);
  EXPECT_EQ(events.listenerCount(), 0u);
}

}  // namespace
}  // namespace tovra
