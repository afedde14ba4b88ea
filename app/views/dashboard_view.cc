#include "app/views/dashboard_view.h"

#include <utility>

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>
#include <gtkmm/spinner.h>
#include <gtkmm/window.h>

#include "app/components/app_toast.h"
#include "app/components/coach_mark_overlay.h"
#include "app/components/component_style.h"
#include "app/components/dashboard/accessibility_permission.h"
#include "app/components/dashboard/sidebar_activity_rail.h"
#include "app/components/dialog_parent.h"
#include "app/config/app_config.h"
#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/platform/backend/auth_session.h"
#include "app/providers/auth_state_provider.h"
#include "app/providers/core_providers.h"
#include "app/providers/locale_state_notifier.h"
#include "app/providers/theme_state_notifier.h"
#include "app/providers/tour_completed_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/auth/supabase_service.h"
#include "app/services/tracking/tracking_service.h"
#include "app/views/calendar_view.h"
#include "app/views/categories_view.h"
#include "app/views/dashboard_body.h"
#include "app/views/integrations_view.h"
#include "app/views/projects_view.h"
#include "app/views/reports_view.h"
#include "app/views/settings_view.h"

namespace tovra {

namespace {

using Shell = DashboardShell;

constexpr const char* kDashboardCss = R"css(
#dashboard-content { background-color: @tovra_window_bg; }
#sign-out-dialog { background-color: transparent; }
.sign-out-card {
  background-color: @tovra_surface; color: @tovra_text;
  border-radius: 16px; padding: 28px 40px; border: 1px solid @tovra_divider;
}
)css";

// Each screen's rail icon and label.
struct ScreenInfo {
  int index;
  const char* iconName;
  const std::string& (*label)();
};

const ScreenInfo kScreens[] = {
    {Shell::kDashboard, "view-grid-symbolic", []() -> const std::string& { return t().sidebar.dashboard; }},
    {Shell::kReports, "x-office-spreadsheet-symbolic", []() -> const std::string& { return t().sidebar.reports; }},
    {Shell::kCategories, "view-app-grid-symbolic", []() -> const std::string& { return t().sidebar.categories; }},
    {Shell::kSettings, "emblem-system-symbolic", []() -> const std::string& { return t().sidebar.settings; }},
    {Shell::kCalendar, "x-office-calendar-symbolic", []() -> const std::string& { return t().sidebar.calendar; }},
    {Shell::kIntegrations, "application-x-addon-symbolic",
     []() -> const std::string& { return t().sidebar.integrations; }},
    {Shell::kProjects, "folder-symbolic", []() -> const std::string& { return t().sidebar.projects; }},
};

// The screen shown for an index: an unknown one shows the dashboard.
const ScreenInfo& screenFor(int index) {
  for (const ScreenInfo& screen : kScreens)
    if (screen.index == index) return screen;
  return kScreens[0];
}

SidebarRailItem railItemFor(int index) {
  const ScreenInfo& screen = screenFor(index);
  return {screen.index, screen.iconName, screen.label()};
}

bool themeIsDark() { return Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme().get_value(); }

Task<void> completeTourVia(ProviderContainer* container) {
  std::shared_ptr<TourCompletedNotifier> tour = container->read(tourCompletedProvider.notifier()).shared_from_this();
  co_await tour->completeTour();
}

Task<bool> checkPermissionVia(std::shared_ptr<TrackingService> tracking) {
  co_return co_await tracking->checkAccessibilityPermission();
}

}  // namespace

DashboardView::DashboardView(ProviderContainer& container) : _container(container) {
  installComponentStyle("dashboard-view", kDashboardCss);
  set_name("dashboard-view");

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  add(*row);

  Shell::View hooks;
  hooks.rebuild = [this] { _rebuild(); };
  hooks.showTour = [this] { _showTour(); };
  hooks.ensureAccessibilityPermission = [this]() -> Task<void> {
    std::shared_ptr<TrackingService> tracking = _container.read(trackingServiceProvider);
    auto check = [tracking] { return checkPermissionVia(tracking); };
    return ensureAccessibilityPermission(*this, std::move(check));
  };
  hooks.openSignOutDialog = [this] { _openSignOutDialog(); };
  hooks.closeSignOutDialog = [this] { _closeSignOutDialog(); };
  hooks.showToast = [this](ToastRequest request) { AppToast::present(*this, std::move(request)); };
  _shell = Shell::create(container, std::move(hooks));

  _rail = Gtk::make_managed<SidebarActivityRail>(
      SidebarActivityRailModel{}, [this](int index) { _shell->selectNav(index); },
      [this] { _shell->toggleTracking(); });
  row->pack_start(*_rail, Gtk::PACK_SHRINK);
  _content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  _content->set_name("dashboard-content");
  row->pack_start(*_content, Gtk::PACK_EXPAND_WIDGET);

  // What the rail shows follows the look, the language, the account, the switch and the settings page.
  auto redraw = [this](const auto&, const auto&) { _redrawRail(); };
  _subscriptions.push_back(_container.listen(themeStateProvider, redraw));
  _subscriptions.push_back(_container.listen(localeStateProvider, [this](AppLocale, AppLocale) {
    _screenIndex = -1;  // the screen's texts are in the old language
    _rebuild();
  }));
  _subscriptions.push_back(_container.listen(authStateProvider, redraw));
  _subscriptions.push_back(_container.listen(trackingStateProvider, redraw));
  _subscriptions.push_back(_container.listen(settingsSectionProvider, redraw));

  _rebuild();
  show_all();

  // The end of the first frame: after the first draw, once the loop is free again.
  auto firstDraw = std::make_shared<sigc::connection>();
  std::weak_ptr<Shell> shell = _shell;
  *firstDraw = signal_draw().connect(
      [firstDraw, shell](const Cairo::RefPtr<Cairo::Context>&) {
        firstDraw->disconnect();
        Glib::signal_idle().connect_once([shell] {
          if (auto s = shell.lock()) s->frameEnded();
        });
        return false;
      },
      true);
}

DashboardView::~DashboardView() {
  _subscriptions.clear();
  _shell->unmount();
  if (auto tour = _tour.lock()) tour->abandon();
  // Before the members the screens lean on (the tour keys), unless the window's end took it already.
  if (Gtk::Widget* screen = _screen()) destroyWidget(*screen);
  _leftScreens.flush();
}

void DashboardView::_rebuild() {
  _redrawRail();
  _showContent();
}

void DashboardView::_redrawRail() {
  const bool dark = themeIsDark();
  const DesktopThemePlatform look = effectiveDesktopThemePlatform(_container.read(themeStateProvider).platform);
  std::optional<std::string> email;
  if (auto user = _container.read(supabaseServiceProvider)->currentUser()) email = user->email;

  SidebarActivityRailModel model;
  for (int index : Shell::topIndices(AppConfig::instance().enableProjects))
    model.topItems.push_back(railItemFor(index));
  model.bottomItems.push_back(railItemFor(Shell::kSettings));
  model.highlightedIndex = _shell->highlightedIndex();
  model.trackingOn = _container.read(trackingStateProvider);
  model.trackingActiveText = t().sidebar.tracking_active;
  model.trackingPausedText = t().sidebar.tracking_paused;
  model.initials = Shell::initialsFor(email);
  model.userLabel = Shell::userLabelFor(email, t().sidebar.offline_user);
  model.profileIndex = Shell::kProfile;
  model.topInset = look == DesktopThemePlatform::macos ? 38 : 24;
  model.itemHeight = 44;
  model.isDark = dark;
  _rail->update(std::move(model));
}

void DashboardView::_showContent() {
  const int index = screenFor(_shell->selectedIndex()).index;
  if (index == _screenIndex && _screen()) return;
  if (Gtk::Widget* left = _screen()) _leftScreens.destroySoon(*left);
  Gtk::Widget* screen = _buildMainContent();
  _screenIndex = index;
  _screenLiveness = std::make_unique<WidgetLiveness>(*screen);
  _content->pack_start(*screen, Gtk::PACK_EXPAND_WIDGET);
  screen->show_all();
}

Gtk::Widget* DashboardView::_buildMainContent() {
  const ScreenInfo& screen = screenFor(_shell->selectedIndex());
  if (screen.index == Shell::kCalendar) return Gtk::make_managed<CalendarView>(_container);
  if (screen.index == Shell::kReports) return Gtk::make_managed<ReportsView>(_container);
  if (screen.index == Shell::kCategories) return Gtk::make_managed<CategoriesView>(_container);
  if (screen.index == Shell::kProjects) return Gtk::make_managed<ProjectsView>(_container);
  if (screen.index == Shell::kIntegrations) return Gtk::make_managed<IntegrationsView>(_container);
  if (screen.index == Shell::kSettings) {
    std::weak_ptr<Shell> shell = _shell;
    return Gtk::make_managed<SettingsView>(_container, [shell] {
      if (auto s = shell.lock()) spawn(s->signOut(), Shell::kTag);
    });
  }
  return Gtk::make_managed<DashboardBody>(_container, _tourKeys);  // the dashboard, also what an unknown index shows
}

void DashboardView::_showTour() {
  if (_tour.lock()) return;
  const bool dark = themeIsDark();
  std::vector<TourTarget> targets;
  targets.push_back(buildTourTarget(CalloutSide::right,
                                    "Click here to start recording your active windows. The dot shows whether "
                                    "tracking is active or paused. Tovra runs silently in the background.",
                                    "tracking_card", dark, _rail->trackingIndicator(), "Your tracking lives here"));
  struct Step {
    Gtk::Widget* target;
    CalloutSide side;
    const char* identifier;
    const char* title;
    const char* body;
  };
  const Step steps[] = {
      {_tourKeys.timeline, CalloutSide::bottom, "timeline", "Your day, visualised",
       "Every window you switch to is plotted here. Colour bands map to your categories."},
      {_tourKeys.doughnut, CalloutSide::bottom, "doughnut", "Where your time actually goes",
       "See your time split across Focus, Communication, Design, and more at a glance."},
      {_tourKeys.focusMetrics, CalloutSide::bottom, "focus_metrics", "Your Focus Score",
       "A single number that reflects depth of focus — fewer switches and longer streaks mean a higher score."},
      {_tourKeys.topApps, CalloutSide::top, "top_apps", "Most-used apps & sites",
       "Your top 5 applications for the day, ranked by time spent."},
  };
  for (const Step& step : steps) {
    if (step.target)
      targets.push_back(buildTourTarget(step.side, step.body, step.identifier, dark, *step.target, step.title));
  }
  ProviderContainer* container = &_container;
  auto complete = [container] { spawn(completeTourVia(container), Shell::kTag); };
  _tour = showCompletingCoachMarkTour(*this, complete, std::move(targets));
}

void DashboardView::_openSignOutDialog() {
  if (_signOutDialog) return;
  _signOutDialog = std::make_unique<Gtk::Window>();
  Gtk::Window& dialog = *_signOutDialog;
  dialog.set_name("sign-out-dialog");
  dialog.set_decorated(false);
  dialog.set_deletable(false);
  dialog.set_resizable(false);
  dialog.set_modal(true);
  dialog.set_skip_taskbar_hint(true);
  dialog.set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  setDialogParent(dialog, *this, DialogPlacement::centredOnParent);
  // Nothing dismisses it but the end of the sign-out's own work.
  dialog.signal_delete_event().connect([](GdkEventAny*) { return true; });

  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  card->get_style_context()->add_class("sign-out-card");
  auto* spinner = Gtk::make_managed<Gtk::Spinner>();
  spinner->set_size_request(32, 32);
  spinner->start();
  auto* text = Gtk::make_managed<Gtk::Label>(t().settings.sign_out + "...");
  text->set_name("sign-out-dialog-text");
  card->pack_start(*spinner, Gtk::PACK_SHRINK);
  card->pack_start(*text, Gtk::PACK_SHRINK);
  dialog.add(*card);
  dialog.show_all();
}

void DashboardView::_closeSignOutDialog() {
  if (!_signOutDialog) return;
  _signOutDialog->hide();
  _signOutDialog.reset();
}

Gtk::Widget* makeDashboardView(ProviderContainer& container) { return Gtk::make_managed<DashboardView>(container); }

}  // namespace tovra
