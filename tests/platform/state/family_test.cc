#include "app/platform/state/family.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/core/async/delay.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/platform/state/future_provider.h"
#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/provider.h"
#include "app/platform/state/provider_container.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;

struct Day {  // no std::hash: members still meet by ==
  int year, month, day;
  bool operator==(const Day&) const = default;
};

std::string key(const Day& d) {
  return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

TEST(ProviderFamily, EqualArgumentsShareOneValue) {
  std::vector<std::string> built;
  const auto dayLabel = ProviderFamily<std::string, Day>([&](Ref&, const Day& d) {
    built.push_back(key(d));
    return "label " + key(d);
  });
  const auto yearLabel = ProviderFamily<std::string, int>([&](Ref&, int year) {
    built.push_back(std::to_string(year));
    return "year " + std::to_string(year);
  });
  ProviderContainer container;

  for (const Day& d : {Day{2026, 3, 5}, Day{2026, 3, 5}, Day{2026, 3, 6}, Day{2026, 3, 5}})
    EXPECT_EQ(container.read(dayLabel(d)), "label " + key(d));
  for (int year : {2025, 2026, 2025}) EXPECT_EQ(container.read(yearLabel(year)), "year " + std::to_string(year));

  EXPECT_EQ(built, (std::vector<std::string>{"2026-3-5", "2026-3-6", "2025", "2026"}));
}

TEST(ProviderFamily, MembersAreInvalidatedOneByOne) {
  std::vector<int> built;
  const auto label = ProviderFamily<std::string, int>([&](Ref&, int n) {
    built.push_back(n);
    return std::to_string(n);
  });
  ProviderContainer container;
  container.read(label(1));
  container.read(label(2));
  container.invalidate(label(1));
  container.read(label(1));
  container.read(label(2));
  EXPECT_EQ(built, (std::vector<int>{1, 2, 1}));
}

class RefreshNotifier : public Notifier<int> {
 public:
  RefreshNotifier() : Notifier(0) {}
  void triggerRefresh() { setState(state() + 1); }
};

// The data providers' pattern: family members that watch the app-wide refresh counter all read again
// when it changes, and another provider can await a member.
TEST(ProviderFamily, EveryMemberRecomputesWhenAWatchedCounterChanges) {
  VirtualScheduler clock;
  ScopedScheduler useClock(clock);
  const auto refreshProvider = NotifierProvider<RefreshNotifier>([](Ref&) { return std::make_shared<RefreshNotifier>(); });
  const auto yearActivity = FutureProviderFamily<std::string, int>([r = &refreshProvider](Ref ref, int year) -> Task<std::string> {
    int generation = ref.watch(*r);
    co_await delay(1s);
    co_return std::to_string(year) + "#" + std::to_string(generation);
  });
  const auto twoYears = FutureProvider<std::string>([y = &yearActivity](Ref ref) -> Task<std::string> {
    auto first = co_await ref.watch((*y)(2025).future());
    auto second = co_await ref.watch((*y)(2026).future());
    co_return first + " " + second;
  });
  ProviderContainer container;

  EXPECT_EQ(runUntilComplete(container.read(twoYears.future())), "2025#0 2026#0");
  container.read(refreshProvider.notifier()).triggerRefresh();
  EXPECT_EQ(runUntilComplete(container.read(twoYears.future())), "2025#1 2026#1");
  EXPECT_EQ(container.read(yearActivity(2026)).requireValue(), "2026#1");
}

TEST(ProviderFamily, AFamilyIsOverriddenAsAWhole) {
  const auto label = ProviderFamily<std::string, int>([](Ref&, int n) { return "real " + std::to_string(n); });
  ProviderContainer container({label.overrideWith([](Ref&, int n) { return "fake " + std::to_string(n); })});
  EXPECT_EQ(container.read(label(1)), "fake 1");
  EXPECT_EQ(container.read(label(2)), "fake 2");
  EXPECT_THROW(label(1).overrideWith([](Ref&) { return std::string(); }), std::logic_error);
}

}  // namespace
}  // namespace tovra
