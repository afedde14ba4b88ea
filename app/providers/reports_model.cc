#include "app/providers/reports_model.h"

#include <cstdlib>

#include "app/core/async/capture_failure.h"
#include "app/core/async/spawn.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/error_text.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/aggregation_service_provider.h"
#include "app/providers/core_providers.h"
#include "app/providers/section_tour_notifier.h"
#include "app/providers/service_providers.h"
#include "app/providers/theme_state_notifier.h"
#include "app/services/aggregation/aggregation_service.h"
#include "app/services/auth/supabase_service.h"
#include "app/services/reports/report_day_key.h"
#include "app/services/settings/data_preferences_notifier.h"
#include "app/store/app_repository.h"

namespace tovra {

struct ReportsModel::Request {
  DateTime selected;
  ReportInterval interval;
  std::shared_ptr<const std::vector<models::AppSession>> today;
  ReportRange range;
  ReportRange previous;
  AsyncValue<ReportData> result = AsyncValue<ReportData>::loading();
};

namespace {

Task<void> rebuildDays(std::shared_ptr<AppRepository> repository, PreferencesStore* preferences,
                       AggregationService aggregation, std::string userId, std::vector<DateTime> days) {
  for (const DateTime& day : days) co_await aggregation.rebuildDay(*repository, *preferences, userId, day);
}

// The answer's content is not read: the row is read back through the provider.
Task<void> generate(std::shared_ptr<SupabaseService> account, std::string dateKey) {
  nlohmann::ordered_json body;
  body["date"] = dateKey;
  co_await account->client().invokeFunction("generate-ai-insights", std::move(body));
}

}  // namespace

std::shared_ptr<ReportsModel> ReportsModel::create(ProviderContainer& container, View view) {
  std::shared_ptr<ReportsModel> model(new ReportsModel(container, std::move(view)));
  return model;
}

ReportsModel::ReportsModel(ProviderContainer& container, View view)
    : _container(container), _view(std::move(view)), _selected(DateTime::now()) {
  auto changed = [this](const auto&, const auto&) { _changed(); };
  _subscriptions.push_back(_container.listen(todaySessionsProvider, changed));
  _subscriptions.push_back(_container.listen(recentHistoricalSessionsProvider, changed));
  _subscriptions.push_back(_container.listen(dailySummariesProvider, changed));
  _subscriptions.push_back(_container.listen(effectiveCategoriesProvider, changed));
  _subscriptions.push_back(_container.listen(themeStateProvider, changed));
}

ReportsModel::~ReportsModel() { unmount(); }

void ReportsModel::unmount() {
  _mounted = false;
  _rangeSubscriptions.clear();
  _subscriptions.clear();
}

void ReportsModel::_changed() {
  if (_mounted && _view.changed) _view.changed();
}

void ReportsModel::_subscribeToRange() {
  const ReportRange range = report_ranges::rangeFor(_selected, _interval);
  const DateRange key{range.start, range.end};
  const DateTime day = _selected.toLocal().startOfLocalDay();
  if (_subscribedFor && _subscribedFor->first == key && _subscribedFor->second == day) return;
  _subscribedFor = std::make_pair(key, day);
  _rangeSubscriptions.clear();
  auto changed = [this](const auto&, const auto&) { _changed(); };
  _rangeSubscriptions.push_back(_container.listen(tasksForRangeProvider(key), changed));
  _rangeSubscriptions.push_back(_container.listen(aiInsightsProvider(day), changed));
}

std::shared_ptr<ReportsModel::Request> ReportsModel::_requestFor(
    const std::shared_ptr<const std::vector<models::AppSession>>& today) {
  if (_request && _request->selected == _selected && _request->interval == _interval && _request->today == today)
    return _request;
  auto request = std::make_shared<Request>();
  request->selected = _selected;
  request->interval = _interval;
  request->today = today;
  request->range = report_ranges::rangeFor(_selected, _interval);
  request->previous = report_ranges::previousRange(request->range, _interval);
  _request = request;
  ++_requestsStarted;
  spawn(_load(weak_from_this(), request, _container.read(appRepositoryProvider)), kTag);
  return request;
}

Task<void> ReportsModel::_load(std::weak_ptr<ReportsModel> self, std::shared_ptr<Request> request,
                               std::shared_ptr<AppRepository> repository) {
  Captured<ReportData> data = co_await captureFailure(
      loadReportData(std::move(repository), request->range, request->previous, request->today, DateTime::now()));
  request->result = data.failure ? AsyncValue<ReportData>::error(data.failure)
                                 : AsyncValue<ReportData>::data(std::move(*data.value));
  auto model = self.lock();
  if (model && model->_request == request) model->_changed();
}

ReportsSnapshot ReportsModel::snapshot() {
  ReportsSnapshot out;
  out.interval = _interval;
  out.selected = _selected;
  out.range = report_ranges::rangeFor(_selected, _interval);
  out.previous = report_ranges::previousRange(out.range, _interval);
  out.rangeLabel = report_ranges::rangeLabel(out.range, _interval);
  out.look = effectiveDesktopThemePlatform(_container.read(themeStateProvider).platform);
  _subscribeToRange();

  const auto sessions = _container.read(todaySessionsProvider);
  if (sessions.hasError()) {
    out.phase = ReportsSnapshot::Phase::failed;
    out.error = "Error loading today's sessions: " + sessions.errorMessage();
    return out;
  }
  const auto summaries = _container.read(dailySummariesProvider);
  if (summaries.hasError()) {
    out.phase = ReportsSnapshot::Phase::failed;
    out.error = "Error loading daily summaries: " + summaries.errorMessage();
    return out;
  }
  if (!sessions.hasValue() || !summaries.hasValue()) return out;

  const std::shared_ptr<Request> request = _requestFor(sessions.sharedValue());
  if (request->result.hasError()) {
    out.phase = ReportsSnapshot::Phase::failed;
    out.error = "Error loading reports: " + request->result.errorMessage();
    return out;
  }
  if (!request->result.hasValue()) return out;
  const ReportData& data = request->result.requireValue();

  const auto categoriesValue = _container.read(effectiveCategoriesProvider);
  const CategoryMap categories = categoriesValue.hasValue() ? categoriesValue.requireValue() : CategoryMap();
  const auto history = _container.read(recentHistoricalSessionsProvider);
  const ReportToday today{DateTime::now(), &sessions.requireValue(), &categories,
                          history.hasValue() ? history.valueOrNull() : nullptr};
  const auto& summaryList = summaries.requireValue();

  out.trend = report_trend::points(_interval, _selected, out.range, summaryList, today);
  out.currentData = report_category_data::compile(data.currentAggs, categories);
  out.previousData = report_category_data::compile(data.previousAggs, categories);
  out.allocationLabels = report_ranges::allocationLabels(_interval, _selected);
  const auto days = report_insights::insightDays(_interval, _selected, out.range, summaryList, today);
  out.insights = report_insights::compute(_interval, _selected, days, out.currentData, data.currentAggs, categories, today);
  out.habits = data.currentHabits;
  out.tasks = _container.read(tasksForRangeProvider(DateRange{out.range.start, out.range.end}));
  out.ai = _container.read(aiInsightsProvider(_selected.toLocal().startOfLocalDay()));
  out.aiGenerating = generatingAiInsights(_selected);
  out.phase = ReportsSnapshot::Phase::ready;
  return out;
}

void ReportsModel::setInterval(ReportInterval interval) {
  if (interval == _interval) return;
  _interval = interval;
  _changed();
}

void ReportsModel::shift(int delta) {
  _selected = report_ranges::shift(_selected, _interval, delta);
  _changed();
}

void ReportsModel::selectDate(const DateTime& day) {
  if (reportDayKey(day) == reportDayKey(_selected)) return;
  _selected = day.toLocal().startOfLocalDay();
  _changed();
}

Task<void> ReportsModel::refresh() {
  ProviderContainer* container = &_container;
  std::weak_ptr<ReportsModel> self = weak_from_this();
  if (auto user = container->read(supabaseServiceProvider)->currentUser()) {
    std::vector<DateTime> days;
    if (_interval == ReportInterval::daily) days.push_back(_selected);
    else report_ranges::forEachDay(report_ranges::rangeFor(_selected, _interval), [&](const DateTime& d) { days.push_back(d); });
    co_await rebuildDays(container->read(appRepositoryProvider), container->read(sharedPreferencesProvider),
                         container->read(aggregationServiceProvider), user->id, std::move(days));
  }
  auto model = self.lock();
  if (model && model->_mounted) container->invalidate(todaySessionsProvider);
}

Task<void> ReportsModel::regenerateAiInsights(DateTime date) {
  const DateTime day = date.toLocal().startOfLocalDay();
  std::weak_ptr<ReportsModel> self = weak_from_this();
  ProviderContainer* container = &_container;
  Task<void> flight = _generations.run(data_providers::aiInsightsDate(day),
                                       [self, container, day] { return _generate(self, container, day); });
  return _generateThenShow(self, std::move(flight));
}

bool ReportsModel::generatingAiInsights(const DateTime& date) const {
  return _generations.inFlight(data_providers::aiInsightsDate(date.toLocal().startOfLocalDay()));
}

Task<void> ReportsModel::_generateThenShow(std::weak_ptr<ReportsModel> self, Task<void> flight) {
  std::exception_ptr failure = co_await captureFailure(std::move(flight));
  // The flight has landed: the buttons come back.
  if (auto model = self.lock()) model->_changed();
  if (failure) std::rethrow_exception(failure);
}

Task<void> ReportsModel::_generate(std::weak_ptr<ReportsModel> self, ProviderContainer* container, DateTime day) {
  if (auto model = self.lock()) model->_changed();  // shows that it runs, its buttons off
  std::shared_ptr<SupabaseService> account = container->read(supabaseServiceProvider);
  if (!account->currentUser()) co_return;
  // The backend summarises what was uploaded: an offline mode uploads nothing, and while the choice is
  // unknown uploads wait, so asking would only answer that nothing (or too little) was tracked.
  const DataPreferencesState data = container->read(dataPreferencesProvider);
  if (!data.uploadsToCloud()) {
    auto model = self.lock();
    const std::string& why =
        data.known ? t().preferences.ai_mail_summary_requires_cloud : t().preferences.ai_mail_summary_choice_unknown;
    if (model && model->_mounted && model->_view.showError) model->_view.showError(why);
    co_return;
  }
  std::exception_ptr failure = co_await captureFailure(generate(account, data_providers::aiInsightsDate(day)));
  auto model = self.lock();
  if (failure) {
    const std::string text = errorText(failure);
    AppLogger::warning(kTag, "Failed to generate AI insights", text);
    if (model && model->_mounted && model->_view.showError) model->_view.showError("Generation failed: " + text);
    co_return;
  }
  if (model && model->_mounted) container->invalidate(aiInsightsProvider(day));
}

bool ReportsModel::tourDue() {
  if (!_mounted || std::getenv("TOVRA_TEST_MODE")) return false;
  return !_container.read(reportsTourCompletedProvider);
}

void ReportsModel::completeTour() {
  if (_mounted) spawn(_container.read(reportsTourCompletedProvider.notifier()).completeTour(), kTag);
}

}  // namespace tovra
