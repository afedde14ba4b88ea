// RootView: the app's root. It keeps the app-wide providers alive, follows the theme and the locale,
// registers the authentication listener, and shows the home screen the authentication state calls for:
// sign-in, onboarding, the dashboard shell, a spinner while the state is awaited, or
// "Initialization Error". The screen sits inside the toast host and the menu bar wrapper.
//
// Widget names: "root-view", "root-loading", "initialization-error"; the screens their own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtkmm/box.h>

#include "app/components/theme_style.h"
#include "app/components/widget_disposal.h"
#include "app/i18n/translation_provider.h"
#include "app/platform/state/provider_container.h"
#include "app/providers/home_screen.h"

namespace tovra {

class AuthListener;
class ToastHost;

class RootView : public Gtk::Box {
 public:
  // Each builder gives a new managed widget for its screen.
  struct Screens {
    std::function<Gtk::Widget*(ProviderContainer&)> signIn;
    std::function<Gtk::Widget*(ProviderContainer&)> onboarding;
    std::function<Gtk::Widget*(ProviderContainer&)> dashboard;
  };
  // The app's screens: the sign-in screen, the first-run flow and the dashboard shell.
  static Screens appScreens();

  // The container must outlive the view.
  explicit RootView(ProviderContainer& container, Screens screens = appScreens());
  ~RootView() override;

  const HomeScreen& home() const { return _home; }
  // The screen on show.
  Gtk::Widget* screen() const { return _screen; }
  TranslationProvider& translations() { return _translations; }

 private:
  void _show(const HomeScreen& home);
  void _checkForUpdatesFromMenu();

  ProviderContainer& _container;
  Screens _screens;
  TranslationProvider _translations;
  ThemeStyle _theme;
  ToastHost* _toastHost = nullptr;
  Gtk::Box* _page = nullptr;
  Gtk::Widget* _screen = nullptr;
  HomeScreen _home;
  std::shared_ptr<AuthListener> _authListener;
  std::vector<ProviderSubscription> _subscriptions;
  WidgetDisposal _leftScreens;  // a screen may be left from inside its own handlers (sign-out)
};

// A centred spinner.
Gtk::Widget* makeLoadingScreen();
// The red error-outline icon, the title "Initialization Error" and the error's text in grey, centred.
Gtk::Widget* makeInitializationErrorScreen(const std::string& error);
// The whole window when the start failed before the root view existed: the error screen in the
// default look, whose theme stays for the process as no provider graph exists to own it.
Gtk::Widget* makeStartupFailureView(const std::string& error);
// The whole window while the start waits for an earlier Tovra to finish closing: a spinner and what it
// waits for, in the default look and the device's language (the preferences are not open yet).
Gtk::Widget* makeStartupWaitingView();

}  // namespace tovra
