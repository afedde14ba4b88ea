// The app as a newcomer meets it, for the sign-in and onboarding UI tests: a development backend on a
// free port, a configured repository in a scratch directory, the provider graph, and the root view with
// the real sign-in and onboarding screens (the dashboard shell is still a placeholder) in a window.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gdkmm/pixbuf.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/components/gtkmm_init.h"
#include "app/config/app_config.h"
#include "app/core/async/run_until_complete.h"
#include "app/i18n/locale_settings.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/providers/analytics/screen_analytics.h"
#include "app/providers/app_container.h"
#include "app/services/auth/supabase_service.h"
#include "app/store/app_repository.h"
#include "app/store/data_storage_preference.h"
#include "app/views/onboarding_view.h"
#include "app/views/root_view.h"
#include "app/views/sign_in_view.h"
#include "engine/binary_messenger.h"
#include "tests/components/widget_finder.h"
#include "tests/support/dev_backend_fixture.h"
#include "tests/support/fake_credential_store.h"
#include "tests/support/test_env.h"

namespace tovra::testing {

class SignInTestApp : public ::testing::Test {
 protected:
  SignInTestApp() {
    initGtkmm();
    AppConfig config = AppConfig::builtIn();
    config.supabaseUrl = backend.baseUrl();
    config.supabaseAnonKey = kClientKey;
    AppConfig::replaceForTesting(config);
    DataPreferences::setCurrent(DataStoragePreference::cloudSync);
    auto& environment = AppRepository::environment();
    environment = {};
    environment.applicationSupportDirectoryProvider = [support = dir / "support"] { return support; };
    environment.preferences = preferences.get();
    environment.credentials = &credentials;
    runUntilComplete(AppRepository::configure(kClientKey, backend.baseUrl()));
    // The runner's window channel is not there: samples fail and end no session, which is enough here.
    container = makeAppContainer(*preferences, {.analytics = AnalyticsSeams{.screens = forwardedScreenAnalytics()},
                                                .messenger = std::make_shared<BinaryMessenger>()});
  }

  ~SignInTestApp() override {
    if (window) window->hide();
    window.reset();
    pump();
    container.reset();
    runUntilComplete(AppRepository::resetForTesting());
    AppRepository::environment() = {};
    DataPreferences::setCurrent(DataStoragePreference::cloudSync);
    AppConfig::replaceForTesting(AppConfig::builtIn());
    runUntilComplete(LocaleSettings::instance().setLocale(AppLocale::en));
  }

  // The graph's screen analytics: each call goes to `screenAnalytics` as it is at that moment.
  ScreenAnalytics forwardedScreenAnalytics() {
    ScreenAnalytics forwarded;
    forwarded.onTrackScreen = [this](std::string name) { screenAnalytics.trackScreen(std::move(name)); };
    forwarded.onTrackFeatureUse = [this](std::string feature, ScreenAnalytics::Properties properties) {
      screenAnalytics.trackFeatureUse(std::move(feature), std::move(properties));
    };
    forwarded.onStartFunnel = [this](std::string funnel) { screenAnalytics.startFunnel(std::move(funnel)); };
    forwarded.onTrackFunnelStep = [this](std::string funnel, std::string step) {
      screenAnalytics.trackFunnelStep(std::move(funnel), std::move(step));
    };
    forwarded.onCompleteFunnel = [this](std::string funnel, ScreenAnalytics::Properties extra) {
      screenAnalytics.completeFunnel(std::move(funnel), std::move(extra));
    };
    forwarded.onSetUserContext = [this](ScreenAnalytics::UserContext context) {
      return screenAnalytics.setUserContext(std::move(context));
    };
    return forwarded;
  }

  // Opens the window with the root view, as the app starts.
  void openApp() {
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(1100, 800);
    root = Gtk::make_managed<RootView>(*container);
    window->add(*root);
    showAndWait(*window);
  }

  Gtk::Widget* find(const std::string& name) { return findByName(*window, name); }
  template <class W>
  W& widget(const std::string& name) {
    auto* w = dynamic_cast<W*>(find(name));
    if (!w) throw std::runtime_error("no widget " + name);
    return *w;
  }
  bool shown(const std::string& name) {
    Gtk::Widget* w = find(name);
    return w && w->is_visible() && w->get_mapped();
  }
  bool waitFor(const std::string& name, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return pumpUntil([&] { return shown(name); }, timeout);
  }
  void click(const std::string& name) {
    widget<Gtk::Button>(name).clicked();
    pump();
  }
  void type(const std::string& name, const std::string& text) {
    widget<Gtk::Entry>(name).set_text(text);
    pump();
  }
  std::string text(const std::string& name) { return widget<Gtk::Label>(name).get_text().raw(); }

  // Writes the window as a PNG into $TOVRA_SCREENSHOT_DIR, when that is set.
  void screenshot(const std::string& name) {
    const char* out = std::getenv("TOVRA_SCREENSHOT_DIR");
    if (!out || !window || !window->get_window()) return;
    pumpUntil([] { return false; }, std::chrono::milliseconds(600));  // let transitions finish
    auto gdkWindow = window->get_window();
    auto shot = Gdk::Pixbuf::create(gdkWindow, 0, 0, gdkWindow->get_width(), gdkWindow->get_height());
    std::filesystem::create_directories(out);
    if (shot) shot->save(std::string(out) + "/" + name + ".png", "png");
  }

  // Signs up from the sign-in screen as a newcomer would.
  void signUp(const std::string& email, const std::string& password) {
    ASSERT_TRUE(waitFor("auth-view"));
    click("auth-mode-toggle");
    type("auth-email-field", email);
    type("auth-password-field", password);
    click("auth-submit");
  }

  std::string toastMessage() {
    auto* label = dynamic_cast<Gtk::Label*>(find("app-toast-message"));
    return label && label->get_mapped() ? label->get_text().raw() : "";
  }

  devbackend::DevBackend backend{testBackendOptions()};
  TempDir dir;
  std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(dir / "preferences.json");
  FakeCredentialStore credentials;
  ScreenAnalytics screenAnalytics;  // what the screens report; a test may fill it after the graph is made
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<Gtk::Window> window;
  RootView* root = nullptr;
};

}  // namespace tovra::testing
