#include "app/views/root_view.h"

#include <utility>

#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "app/components/app_toast.h"
#include "app/components/component_style.h"
#include "app/components/loading_spinner.h"
#include "app/components/toast_host.h"
#include "app/components/tovra_menu_bar.h"
#include "app/components/widget_liveness.h"
#include "app/core/async/spawn.h"
#include "app/i18n/device_locales.h"
#include "app/i18n/translations.h"
#include "app/providers/auth_listener.h"
#include "app/providers/auth_state_provider.h"
#include "app/providers/locale_state_notifier.h"
#include "app/providers/remote_config_provider.h"
#include "app/providers/root_keep_alive.h"
#include "app/providers/theme_state_notifier.h"
#include "app/services/shell/check_for_updates_and_notify.h"
#include "app/views/dashboard_view.h"
#include "app/views/onboarding_view.h"
#include "app/views/sign_in_view.h"

namespace tovra {

namespace {

constexpr const char* kRootCss = R"css(
#root-view, #initialization-error-root, #startup-waiting-root { background-color: @tovra_window_bg; color: @tovra_text; }
.initialization-error-icon { color: #f44336; }
.initialization-error-message { color: #9e9e9e; }
#startup-waiting { color: #9e9e9e; }
)css";

}  // namespace

RootView::Screens RootView::appScreens() { return {makeAuthView, makeOnboardingView, makeDashboardView}; }

RootView::RootView(ProviderContainer& container, Screens screens)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), _container(container), _screens(std::move(screens)) {
  set_name("root-view");
  installComponentStyle("root-view", kRootCss);

  _page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  _page->set_name("root-page");
  auto* menuBar = Gtk::make_managed<TovraMenuBar>(*_page, [this] { _checkForUpdatesFromMenu(); });
  _toastHost = Gtk::make_managed<ToastHost>();
  _toastHost->add(*menuBar);
  pack_start(*_toastHost, Gtk::PACK_EXPAND_WIDGET);
  AppToast::attachMessengerHost(_toastHost);

  // The app-wide providers, alive from the first build on.
  _subscriptions = keepRootProvidersAlive(_container);
  _subscriptions.push_back(_container.listen(authStateProvider, [](const auto&, const auto&) {}));
  _theme.follow(_container);
  _subscriptions.push_back(_container.listen(localeStateProvider, [](AppLocale, AppLocale) {}));

  _authListener = AuthListener::create(_container);
  _subscriptions.push_back(_authListener->listen());

  _subscriptions.push_back(
      _container.listen(homeScreenProvider, [this](const HomeScreen&, const HomeScreen& next) { _show(next); }));
  _show(_container.read(homeScreenProvider));
  show_all();
}

RootView::~RootView() {
  AppToast::detachMessengerHost(_toastHost);
}

void RootView::_show(const HomeScreen& home) {
  if (_screen && home == _home) return;
  _home = home;
  Gtk::Widget* next = nullptr;
  switch (home.kind) {
    case HomeScreenKind::loading:
      next = makeLoadingScreen();
      break;
    case HomeScreenKind::signIn:
      next = _screens.signIn(_container);
      break;
    case HomeScreenKind::onboarding:
      next = _screens.onboarding(_container);
      break;
    case HomeScreenKind::dashboard:
      next = _screens.dashboard(_container);
      break;
    case HomeScreenKind::initializationError:
      next = makeInitializationErrorScreen(home.errorText);
      break;
  }
  if (_screen) _leftScreens.destroySoon(*_screen);
  _screen = next;
  _screen->set_hexpand(true);
  _screen->set_vexpand(true);
  _page->pack_start(*_screen, Gtk::PACK_EXPAND_WIDGET);
  _screen->show_all();
}

void RootView::_checkForUpdatesFromMenu() {
  auto liveness = std::make_shared<WidgetLiveness>(*this);
  if (!liveness->mounted()) return;
  UpdateCheckView view{
      [liveness] { return liveness->mounted(); },
      [liveness](const std::string& message) {
        if (Gtk::Widget* widget = liveness->widget()) AppToast::info(*widget, message);
      },
  };
  spawn(checkForUpdatesAndNotify(_container.read(remoteConfigServiceProvider), std::move(view)), "Main");
}

Gtk::Widget* makeLoadingScreen() {
  auto* spinner = Gtk::make_managed<LoadingSpinner>();
  spinner->set_name("root-loading");
  spinner->set_size_request(32, 32);
  spinner->set_halign(Gtk::ALIGN_CENTER);
  spinner->set_valign(Gtk::ALIGN_CENTER);
  return spinner;
}

Gtk::Widget* makeInitializationErrorScreen(const std::string& error) {
  installComponentStyle("root-view", kRootCss);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  box->set_name("initialization-error");
  box->set_halign(Gtk::ALIGN_CENTER);
  box->set_valign(Gtk::ALIGN_CENTER);

  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("dialog-error-symbolic", Gtk::ICON_SIZE_DIALOG);
  icon->set_pixel_size(48);
  icon->get_style_context()->add_class("initialization-error-icon");
  box->pack_start(*icon, Gtk::PACK_SHRINK);

  auto* title = Gtk::make_managed<Gtk::Label>();
  title->set_name("initialization-error-title");
  title->set_markup("<span size='x-large' weight='bold'>Initialization Error</span>");
  title->set_margin_top(16);
  box->pack_start(*title, Gtk::PACK_SHRINK);

  auto* message = Gtk::make_managed<Gtk::Label>(error);
  message->set_name("initialization-error-message");
  message->set_margin_top(8);
  message->set_justify(Gtk::JUSTIFY_CENTER);
  message->set_line_wrap(true);
  message->set_max_width_chars(60);
  message->get_style_context()->add_class("initialization-error-message");
  box->pack_start(*message, Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

}  // namespace tovra

namespace tovra {

namespace {

// A whole window before any provider graph exists, in the default look, whose theme stays for the
// process as no graph owns it.
Gtk::Widget* makeWindowBeforeTheGraph(const char* name, Gtk::Widget& screen) {
  static ThemeStyle* theme = nullptr;
  if (!theme) {
    theme = new ThemeStyle();
    theme->apply(DesktopThemeState{});
  }
  installComponentStyle("root-view", kRootCss);
  auto* root = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  root->set_name(name);
  screen.set_vexpand(true);
  root->pack_start(screen, Gtk::PACK_EXPAND_WIDGET);
  root->show_all();
  return root;
}

}  // namespace

Gtk::Widget* makeStartupFailureView(const std::string& error) {
  return makeWindowBeforeTheGraph("initialization-error-root", *makeInitializationErrorScreen(error));
}

Gtk::Widget* makeStartupWaitingView() {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  box->set_halign(Gtk::ALIGN_CENTER);
  box->set_valign(Gtk::ALIGN_CENTER);
  box->pack_start(*makeLoadingScreen(), Gtk::PACK_SHRINK);
  const auto texts = buildTranslationsSync(resolveDeviceLocales(readDeviceLocales()));
  auto* message = Gtk::make_managed<Gtk::Label>(texts->tray.waiting_for_earlier_program);
  message->set_name("startup-waiting");
  message->set_justify(Gtk::JUSTIFY_CENTER);
  message->set_line_wrap(true);
  message->set_max_width_chars(60);
  box->pack_start(*message, Gtk::PACK_SHRINK);
  return makeWindowBeforeTheGraph("startup-waiting-root", *box);
}

}  // namespace tovra
