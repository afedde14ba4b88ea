#include "app/platform/state/notifier_provider.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/platform/prefs/preferences_store.h"
#include "app/platform/state/provider.h"
#include "app/platform/state/provider_container.h"
#include "app/platform/state/state_provider.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using Changes = std::vector<std::pair<int, int>>;

class CounterNotifier : public Notifier<int> {
 public:
  explicit CounterNotifier(int start) : Notifier(start) {}
  void add(int n) { setState(state() + n); }
};

TEST(NotifierProvider, ReadersGetTheStateAndOperationsGoThroughTheNotifier) {
  const auto counter = NotifierProvider<CounterNotifier>([](Ref&) { return std::make_shared<CounterNotifier>(10); });
  ProviderContainer container;
  Changes heard;
  auto subscription = container.listen(counter, [&](int previous, int next) { heard.emplace_back(previous, next); });

  auto& notifier = container.read(counter.notifier());
  notifier.add(1);
  notifier.add(0);  // the same state: nobody hears
  notifier.add(5);

  EXPECT_EQ(container.read(counter), 16);
  EXPECT_EQ(heard, (Changes{{10, 11}, {11, 16}}));
}

TEST(NotifierProvider, WatchingTheNotifierDependsOnTheObjectNotOnItsState) {
  const auto counter = NotifierProvider<CounterNotifier>([](Ref&) { return std::make_unique<CounterNotifier>(0); });
  int builds = 0;
  const auto operations = Provider<CounterNotifier*>([&](Ref& ref) {
    ++builds;
    return &ref.watch(counter.notifier());
  });
  ProviderContainer container;
  auto subscription = container.listen(operations, [](CounterNotifier*, CounterNotifier*) {});
  container.read(operations)->add(3);
  EXPECT_EQ(builds, 1);

  container.invalidate(counter);  // a new notifier

  EXPECT_EQ(builds, 2);
  EXPECT_EQ(container.read(operations), &container.read(counter.notifier()));
  EXPECT_EQ(container.read(counter), 0);
}

TEST(NotifierProvider, ANotifierItsProviderDroppedIsUnmountedAndTellsNobody) {
  const auto start = StateProvider<int>([](Ref&) { return 0; });
  std::vector<std::shared_ptr<CounterNotifier>> made;
  const auto counter = NotifierProvider<CounterNotifier>([&](Ref& ref) {
    made.push_back(std::make_shared<CounterNotifier>(ref.watch(start)));
    return made.back();
  });
  ProviderContainer container;
  Changes heard;
  auto subscription = container.listen(counter, [&](int previous, int next) { heard.emplace_back(previous, next); });
  EXPECT_TRUE(made[0]->mounted());

  container.read(start.notifier()).set(100);  // a watched change: a new notifier starting at 100
  made[0]->add(1);                            // e.g. an operation still running on the old one

  ASSERT_EQ(made.size(), 2u);
  EXPECT_FALSE(made[0]->mounted());
  EXPECT_EQ(made[0]->state(), 1);
  EXPECT_EQ(container.read(counter), 100);
  EXPECT_EQ(heard, (Changes{{0, 100}}));
}

TEST(StateProvider, IsSetAndUpdatedByAnyoneAndStartsOverWhenInvalidated) {
  const auto section = StateProvider<std::string>([](Ref&) { return std::string("general"); });
  ProviderContainer container;
  container.read(section.notifier()).set("privacy");
  EXPECT_EQ(container.read(section), "privacy");
  container.read(section.notifier()).update([](const std::string& s) { return s + "!"; });
  EXPECT_EQ(container.read(section), "privacy!");
  container.invalidate(section);
  EXPECT_EQ(container.read(section), "general");
}

// The start-up override: one preferences store handed to the container, read by preference-backed
// notifiers at construction.
const auto sharedPreferencesProvider = Provider<PreferencesStore*>::requireOverride(
    "sharedPreferencesProvider must be overridden in main", {.name = "sharedPreferencesProvider"});

class TourNotifier : public Notifier<bool> {
 public:
  TourNotifier(PreferencesStore* preferences, std::string key)
      : Notifier(preferences->getBool(key).value_or(false)), _preferences(preferences), _key(std::move(key)) {}
  void completeTour() {
    setState(true);
    _preferences->setBool(_key, true);
  }
  void resetTour() {
    setState(false);
    _preferences->remove(_key);
  }

 private:
  PreferencesStore* _preferences;
  std::string _key;
};

const auto calendarTourProvider = NotifierProvider<TourNotifier>([](Ref& ref) {
  return std::make_unique<TourNotifier>(ref.watch(sharedPreferencesProvider), "has_completed_tour_calendar");
});

TEST(NotifierProvider, APreferenceBackedNotifierReadsTheOverriddenStore) {
  testing::TempDir dir;
  auto store = PreferencesStore::open(dir / "preferences.json");
  store->setBool("has_completed_tour_calendar", true);
  {
    ProviderContainer container({sharedPreferencesProvider.overrideWithValue(store.get())});
    EXPECT_TRUE(container.read(calendarTourProvider));
    container.read(calendarTourProvider.notifier()).resetTour();
    EXPECT_FALSE(container.read(calendarTourProvider));
  }
  EXPECT_FALSE(store->containsKey("has_completed_tour_calendar"));
  ProviderContainer next({sharedPreferencesProvider.overrideWithValue(store.get())});
  EXPECT_FALSE(next.read(calendarTourProvider));
}

}  // namespace
}  // namespace tovra
