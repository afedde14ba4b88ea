// ReportsModel: the state behind the reports screen — the interval and the selected date, the data
// request of the range (kept while the date, the interval and today's session list are the same), and
// everything one build shows, computed from the providers (snapshot). The view only renders it.
//
// Generating the AI summary calls the backend's function first and deletes nothing: the function
// replaces the user's row for the date in one step on success, so a failure keeps the old summary on
// show (with a warning and the toast). Nobody signed in: nothing is called. In an offline mode nothing is
// called either (the backend has none of the day's data): the toast says the summaries need cloud backup. One generation per date runs
// at a time: asking again while it runs joins it, and the snapshot says it runs so its buttons are off.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/async/single_flight.h"
#include "app/core/async/task.h"
#include "app/core/time/date_time.h"
#include "app/models/task.h"
#include "app/platform/state/async_value.h"
#include "app/platform/state/provider_container.h"
#include "app/providers/data_providers.h"
#include "app/providers/theme_state.h"
#include "app/services/reports/report_category_data.h"
#include "app/services/reports/report_data_loader.h"
#include "app/services/reports/report_habits.h"
#include "app/services/reports/report_insights.h"
#include "app/services/reports/report_ranges.h"
#include "app/services/reports/report_trend.h"

namespace tovra {

struct ReportsSnapshot {
  enum class Phase { loading, failed, ready };
  Phase phase = Phase::loading;
  std::string error;  // the whole text shown when failed

  ReportInterval interval = ReportInterval::daily;
  DateTime selected;
  ReportRange range;
  ReportRange previous;
  std::string rangeLabel;
  DesktopThemePlatform look = DesktopThemePlatform::linux;

  std::vector<FocusTrendDataPoint> trend;
  PeriodCategoryData currentData;
  PeriodCategoryData previousData;
  std::pair<std::string, std::string> allocationLabels;  // previous, current
  InsightValues insights;
  HabitLists habits;
  AsyncValue<std::vector<models::Task>> tasks = AsyncValue<std::vector<models::Task>>::loading();
  AsyncValue<AiInsights> ai = AsyncValue<AiInsights>::loading();
  bool aiGenerating = false;  // a generation for the selected date runs
};

class ReportsModel : public std::enable_shared_from_this<ReportsModel> {
 public:
  static constexpr const char* kTag = "ReportsView";

  struct View {
    std::function<void()> changed;                     // build again from snapshot()
    std::function<void(std::string message)> showError;  // an error toast
  };

  // Daily, anchored at now. The container must outlive the model's mounted life.
  static std::shared_ptr<ReportsModel> create(ProviderContainer& container, View view);
  ~ReportsModel();
  ReportsModel(const ReportsModel&) = delete;
  ReportsModel& operator=(const ReportsModel&) = delete;
  void unmount();

  ReportInterval interval() const { return _interval; }
  const DateTime& selected() const { return _selected; }

  ReportsSnapshot snapshot();
  // How many data requests were started; a build with the same inputs starts none.
  int requestsStarted() const { return _requestsStarted; }

  void setInterval(ReportInterval interval);
  void shift(int delta);
  // A picked day; the same day changes nothing.
  void selectDate(const DateTime& day);
  // Rebuilds the range's days when signed in (one after another), then reads today's sessions again.
  Task<void> refresh();
  Task<void> regenerateAiInsights(DateTime date);
  bool generatingAiInsights(const DateTime& date) const;

  // Once, after the first frame: whether the tour is due (not in test mode, not completed).
  bool tourDue();
  void completeTour();

 private:
  struct Request;
  ReportsModel(ProviderContainer& container, View view);
  void _changed();
  void _subscribeToRange();
  std::shared_ptr<Request> _requestFor(const std::shared_ptr<const std::vector<models::AppSession>>& today);
  static Task<void> _generate(std::weak_ptr<ReportsModel> self, ProviderContainer* container, DateTime day);
  static Task<void> _generateThenShow(std::weak_ptr<ReportsModel> self, Task<void> flight);
  static Task<void> _load(std::weak_ptr<ReportsModel> self, std::shared_ptr<Request> request,
                          std::shared_ptr<AppRepository> repository);

  ProviderContainer& _container;
  View _view;
  bool _mounted = true;
  ReportInterval _interval = ReportInterval::daily;
  DateTime _selected;
  std::shared_ptr<Request> _request;
  int _requestsStarted = 0;
  std::optional<std::pair<DateRange, DateTime>> _subscribedFor;
  std::vector<ProviderSubscription> _subscriptions;
  std::vector<ProviderSubscription> _rangeSubscriptions;
  SingleFlightGroup<void, std::string> _generations;  // by date key
};

}  // namespace tovra
