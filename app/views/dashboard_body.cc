#include "app/views/dashboard_body.h"

#include <exception>
#include <utility>

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/settings.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

#include "app/components/component_style.h"
#include "app/components/dashboard/daily_timeline_chart.h"
#include "app/components/dashboard/dashboard_card.h"
#include "app/components/dashboard/macro_doughnut_chart.h"
#include "app/components/dashboard/session_detail_sheet.h"
#include "app/components/dashboard/today_focus_metrics.h"
#include "app/components/dashboard/top_activities_list.h"
#include "app/components/editor_parts.h"
#include "app/components/window_overlay.h"
#include "app/core/async/capture_failure.h"
#include "app/core/async/spawn.h"
#include "app/core/log/log_failure.h"
#include "app/i18n/locale_settings.h"
#include "app/platform/state/provider_error.h"
#include "app/providers/dashboard_pull_refresh.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/data_providers.h"
#include "app/providers/theme_state_notifier.h"
#include "app/services/sessions/chart_data_helper.h"
#include "app/views/dashboard_view.h"

namespace tovra {

namespace {

constexpr const char* kTag = "DashboardView";

constexpr const char* kCss = R"css(
#dashboard-title { font-size: 26px; font-weight: bold; }
#dashboard-subtitle { color: @tovra_text_muted; font-size: 13px; }
#dashboard-error { color: @tovra_text_muted; }
)css";

bool prefersDark() { return Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme().get_value(); }

Gtk::Box* pair(Gtk::Widget& left, Gtk::Widget& right) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 24);
  row->set_homogeneous(true);
  row->pack_start(left);
  row->pack_start(right);
  return row;
}

}  // namespace

DashboardBody::DashboardBody(ProviderContainer& container, DashboardTourKeys& tourKeys)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), _container(container), _tourKeys(tourKeys) {
  installComponentStyle("dashboard-body", kCss);
  set_name("dashboard-body");
  _build();

  auto refresh = [this](const auto&, const auto&) { _refreshSoon(); };
  _subscriptions.push_back(_container.listen(todaySessionsProvider, refresh));
  _subscriptions.push_back(_container.listen(recentHistoricalSessionsProvider, refresh));
  _subscriptions.push_back(_container.listen(effectiveCategoriesProvider, refresh));
  _subscriptions.push_back(_container.listen(themeStateProvider, refresh));
  _darkChanged = Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme().signal_changed().connect(
      [this] { _refreshSoon(); });
  _refresh();
}

DashboardBody::~DashboardBody() {
  *_alive = false;
  _pendingRefresh.disconnect();
  _darkChanged.disconnect();
  _subscriptions.clear();
  _tasksSubscription.reset();
  if (_sheet) _sheet->close();
  if (_tourKeys.timeline == _cards.front()) _tourKeys = {};  // not the keys of a body built since
}

void DashboardBody::_build() {
  const auto& texts = t().dashboard;
  _stack = Gtk::make_managed<Gtk::Stack>();
  pack_start(*_stack, Gtk::PACK_EXPAND_WIDGET);

  addLoadingAndError(*_stack, _error, "dashboard-spinner", "dashboard-error");

  _page = Gtk::make_managed<Gtk::ScrolledWindow>();
  _page->set_name("dashboard-page");
  _page->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
  _page->set_overlay_scrolling(true);
  _page->signal_edge_overshot().connect([this](Gtk::PositionType edge) {
    if (edge == Gtk::POS_TOP) spawn(pullToRefresh(), kTag);
  });
  _stack->add(*_page, "page");

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 24);
  column->set_margin_start(28);
  column->set_margin_end(28);
  column->set_margin_top(28);
  column->set_margin_bottom(28);
  _page->add(*column);

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* title = Gtk::make_managed<Gtk::Label>(texts.title);
  title->set_name("dashboard-title");
  title->set_xalign(0);
  auto* subtitle = Gtk::make_managed<Gtk::Label>(texts.subtitle);
  subtitle->set_name("dashboard-subtitle");
  subtitle->set_xalign(0);
  titles->pack_start(*title, Gtk::PACK_SHRINK);
  titles->pack_start(*subtitle, Gtk::PACK_SHRINK);
  _pullSpinner = Gtk::make_managed<Gtk::Spinner>();
  _pullSpinner->set_name("dashboard-pull-spinner");
  _pullSpinner->set_no_show_all(true);
  auto* refresh = Gtk::make_managed<Gtk::Button>();
  refresh->set_name("dashboard-refresh");
  refresh->set_image_from_icon_name("view-refresh-symbolic", Gtk::ICON_SIZE_BUTTON);
  refresh->set_relief(Gtk::RELIEF_NONE);
  refresh->set_valign(Gtk::ALIGN_CENTER);
  refresh->signal_clicked().connect([this] { _container.read(dashboardRefreshProvider.notifier()).triggerRefresh(); });
  header->pack_start(*titles, Gtk::PACK_EXPAND_WIDGET);
  header->pack_end(*refresh, Gtk::PACK_SHRINK);
  header->pack_end(*_pullSpinner, Gtk::PACK_SHRINK);
  column->pack_start(*header, Gtk::PACK_SHRINK);

  auto card = [this](const char* name, const std::string& heading) {
    auto* c = Gtk::make_managed<DashboardCard>(name, heading);
    _cards.push_back(c);
    return c;
  };

  auto* timelineCard = card("dashboard-timeline-card", "");
  _timeline = Gtk::make_managed<DailyTimelineChart>([this](const models::AppSession& s) { _openSession(s); });
  _timeline->set_size_request(-1, 180);
  timelineCard->body().pack_start(*_timeline, Gtk::PACK_EXPAND_WIDGET);
  column->pack_start(*timelineCard, Gtk::PACK_SHRINK);

  auto* doughnutCard = card("dashboard-doughnut-card", texts.macro_distribution);
  _doughnut = Gtk::make_managed<MacroDoughnutChart>();
  doughnutCard->body().pack_start(*_doughnut, Gtk::PACK_SHRINK);
  auto* focusCard = card("dashboard-focus-card", "Today's Focus Metrics");
  _metrics = Gtk::make_managed<TodayFocusMetrics>();
  _metrics->set_size_request(-1, 180);
  focusCard->body().pack_start(*_metrics, Gtk::PACK_SHRINK);
  auto* middle = pair(*doughnutCard, *focusCard);
  middle->set_valign(Gtk::ALIGN_START);
  column->pack_start(*middle, Gtk::PACK_SHRINK);

  auto* appsCard = card("dashboard-top-apps-card", texts.top_apps);
  _topApps = Gtk::make_managed<TopActivitiesList>(TopActivitiesType::apps);
  appsCard->body().pack_start(*_topApps, Gtk::PACK_SHRINK);
  auto* sitesCard = card("dashboard-top-websites-card", texts.top_websites);
  _topWebsites = Gtk::make_managed<TopActivitiesList>(TopActivitiesType::websites);
  sitesCard->body().pack_start(*_topWebsites, Gtk::PACK_SHRINK);
  column->pack_start(*pair(*appsCard, *sitesCard), Gtk::PACK_SHRINK);

  _tourKeys.timeline = timelineCard;
  _tourKeys.doughnut = doughnutCard;
  _tourKeys.focusMetrics = focusCard;
  _tourKeys.topApps = appsCard;
  show_all();
}

void DashboardBody::_listenToDay() {
  const DateTime day = DateTime::now().startOfLocalDay();
  if (_tasksSubscription && day == _day) return;
  _day = day;
  _tasksSubscription.reset();
  _tasksSubscription = _container.listen(tasksForDayProvider(day), [this](const auto&, const auto&) { _refreshSoon(); });
}

// A refresh of the data reloads several providers, whose values come in one after another; the page is
// built once, when the loop is free and none of them is still loading (the last to end asks again).
void DashboardBody::_refreshSoon() {
  if (_pendingRefresh.connected()) return;
  _pendingRefresh = Glib::signal_idle().connect([this] {
    try {
      if (!_anyLoading()) _refresh();
    } catch (const ProviderDisposedError&) {
      // Quitting disposed the providers while the window still stands: there is nothing left to show.
    } catch (const std::exception&) {
      // Out here nothing else would catch it and the program would end; the page keeps what it showed.
      logFailure(kTag, "Failed to rebuild the dashboard", std::current_exception(), AppLogger::Level::error);
    }
    return false;
  });
}

bool DashboardBody::_anyLoading() {
  return _container.read(todaySessionsProvider).isLoading() ||
         _container.read(recentHistoricalSessionsProvider).isLoading() ||
         _container.read(effectiveCategoriesProvider).isLoading() ||
         (_tasksSubscription && _container.read(tasksForDayProvider(_day)).isLoading());
}

void DashboardBody::_refresh() {
  ++_rebuilds;
  _listenToDay();
  const auto sessions = _container.read(todaySessionsProvider);
  if (!sessions.hasValue() && !sessions.hasError()) {
    _stack->set_visible_child("loading");
    return;
  }
  if (sessions.hasError()) {
    _error->set_text(t().dashboard.error({.error = sessions.errorMessage()}));
    _stack->set_visible_child("error");
    return;
  }
  const std::vector<models::AppSession>& today = sessions.requireValue();
  const auto history = _container.read(recentHistoricalSessionsProvider);
  const auto categoriesValue = _container.read(effectiveCategoriesProvider);
  const CategoryMap categories = categoriesValue.hasValue() ? categoriesValue.requireValue() : CategoryMap();
  const auto tasksValue = _container.read(tasksForDayProvider(_day));
  std::vector<models::Task> tasks = tasksValue.hasValue() ? tasksValue.requireValue() : std::vector<models::Task>();
  const bool dark = prefersDark();
  const DesktopThemePlatform look = _container.read(themeStateProvider).platform;

  const TodayMetrics metrics = ChartDataHelper::calculateTodayMetrics(
      today, &categories, history.hasValue() ? history.valueOrNull() : nullptr);
  for (DashboardCard* card : _cards) card->setLook(dark, look);
  _timeline->update(today, DateTime::now(), std::move(tasks), categories, dark);
  _doughnut->update(today, categories, dark);
  _metrics->update(metrics, dark);
  _topApps->update(today, categories);
  _topWebsites->update(today, categories);
  _stack->set_visible_child("page");
}

void DashboardBody::_openSession(const models::AppSession& session) {
  Gtk::Overlay* overlay = windowOverlayOf(*this);
  if (!overlay) return;
  if (_sheet) _sheet->close();
  _sheet = SessionDetailSheet::open(*overlay, _container, session, prefersDark());
}

Task<void> DashboardBody::pullToRefresh() {
  return _pullFlight.run([this] { return _pull(this, _alive); });
}

Task<void> DashboardBody::_pull(DashboardBody* self, std::shared_ptr<bool> alive) {
  self->_pullSpinner->show();
  self->_pullSpinner->start();
  ProviderContainer* container = &self->_container;
  std::exception_ptr failure = co_await captureFailure(pullToRefreshDashboard(container));
  logFailure(kTag, "Failed to refresh the dashboard", failure);
  if (!*alive) co_return;
  // Stopped on failure too, or a failed pull would leave it turning for good.
  self->_pullSpinner->stop();
  self->_pullSpinner->hide();
}

}  // namespace tovra
