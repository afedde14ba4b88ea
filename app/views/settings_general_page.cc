// The general settings page: look, brightness, language, start at login and what the tray title shows.
#include <string>
#include <utility>
#include <vector>

#include <gtkmm/comboboxtext.h>

#include "app/components/app_toast.h"
#include "app/components/settings/settings_card.h"
#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/locale_state_notifier.h"
#include "app/providers/settings_operations.h"
#include "app/providers/startup_at_login_notifier.h"
#include "app/providers/theme_state_notifier.h"
#include "app/providers/tray/menu_bar_display_mode_notifier.h"
#include "app/views/settings_page.h"
#include "app/views/settings_pages.h"

namespace tovra {

namespace {

constexpr const char* kTag = "GeneralSettings";

// A drop-down of (value, label) entries; choosing an entry other than the shown one hands it on.
template <typename V>
Gtk::ComboBoxText* menuOf(const char* name, const std::vector<std::pair<V, std::string>>& entries, V selected,
                          std::function<void(V)> onChoose) {
  auto* menu = Gtk::make_managed<Gtk::ComboBoxText>();
  menu->set_name(name);
  for (const auto& [value, label] : entries) menu->append(label);
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].first == selected) menu->set_active(static_cast<int>(i));
  menu->signal_changed().connect([menu, entries, onChoose = std::move(onChoose)] {
    const int index = menu->get_active_row_number();
    if (index < 0 || index >= static_cast<int>(entries.size())) return;
    const V value = entries[static_cast<std::size_t>(index)].first;
    Glib::signal_idle().connect_once([onChoose, value] { onChoose(value); });
  });
  return menu;
}

Task<void> changeStartAtLoginFrom(ProviderContainer* graph, std::shared_ptr<bool> alive, SettingsPage* page,
                                  bool enabled) {
  std::optional<ToastRequest> failure = co_await changeStartAtLogin(*graph, enabled);
  if (!*alive) co_return;
  page->rebuildSoon();  // the switch shows the state, whichever it is now
  if (failure) AppToast::present(*page, std::move(*failure));
}

class GeneralSettings final : public SettingsPage {
 public:
  explicit GeneralSettings(ProviderContainer& graph) : SettingsPage(graph) {
    set_name("settings-page-general");
    watch(localeStateProvider);
    watch(startupAtLoginProvider);
    watch(menuBarDisplayModeProvider);
    rebuildNow();
  }

 private:
  void build() override {
    const auto& texts = t().preferences;
    const DesktopThemeState theme = _graph.read(themeStateProvider);
    ProviderContainer* graph = &_graph;

    auto* platform = menuOf<DesktopThemePlatform>(
        "settings-theme-platform",
        {{DesktopThemePlatform::system, texts.theme_platform_system},
         {DesktopThemePlatform::macos, texts.theme_platform_macos},
         {DesktopThemePlatform::windows, texts.theme_platform_windows},
         {DesktopThemePlatform::linux, texts.theme_platform_linux}},
        theme.platform, [graph](DesktopThemePlatform value) {
          spawn(graph->read(themeStateProvider.notifier()).setPlatform(value), kTag);
        });
    auto* mode = menuOf<ThemeMode>(
        "settings-theme-mode",
        {{ThemeMode::system, texts.app_theme_system}, {ThemeMode::light, texts.app_theme_light},
         {ThemeMode::dark, texts.app_theme_dark}},
        theme.mode,
        [graph](ThemeMode value) { spawn(graph->read(themeStateProvider.notifier()).setThemeMode(value), kTag); });
    std::vector<std::pair<AppLocale, std::string>> languages;
    for (AppLocale locale : kAppLocales) languages.emplace_back(locale, std::string(nativeName(locale)));
    auto* language = menuOf<AppLocale>("settings-language", languages, _graph.read(localeStateProvider),
                                       [graph](AppLocale value) {
                                         auto notifier = graph->read(localeStateProvider.notifier()).shared_from_this();
                                         spawn(notifier->setLocale(value), kTag);
                                       });

    pack_start(*Gtk::make_managed<SettingsSectionHeader>(texts.section_theme, isDark()), Gtk::PACK_SHRINK);
    pack_start(*cardOf({settingsTile(texts.theme_platform, {.subtitle = texts.theme_platform_subtitle, .trailing = platform}),
                        settingsTile(texts.app_theme, {.subtitle = texts.app_theme_subtitle, .trailing = mode}),
                        settingsTile(texts.language, {.subtitle = texts.language_subtitle, .trailing = language})}),
               Gtk::PACK_SHRINK);

    std::shared_ptr<bool> alive = this->alive();
    SettingsPage* page = this;
    auto* startAtLogin = settingsSwitchTile(
        "settings-start-at-login", texts.start_at_login, texts.start_at_login_subtitle, _graph.read(startupAtLoginProvider),
        true, [graph, alive, page](bool enabled) {
          if (*alive) spawn(changeStartAtLoginFrom(graph, alive, page, enabled), kTag);
        });
    auto* menuBar = menuOf<MenuBarDisplayMode>(
        "settings-menu-bar-mode",
        {{MenuBarDisplayMode::currentTask, texts.menu_bar_display_current_task},
         {MenuBarDisplayMode::nextTask, texts.menu_bar_display_next_task},
         {MenuBarDisplayMode::dailyHours, texts.menu_bar_display_daily_hours},
         {MenuBarDisplayMode::focusPercent, texts.menu_bar_display_focus_percent}},
        _graph.read(menuBarDisplayModeProvider), [graph](MenuBarDisplayMode value) {
          spawn(graph->read(menuBarDisplayModeProvider.notifier()).setMode(value), kTag);
        });
    pack_start(*Gtk::make_managed<SettingsSectionHeader>(texts.section_startup, isDark()), Gtk::PACK_SHRINK);
    pack_start(*cardOf({startAtLogin, settingsTile(texts.menu_bar_display_mode,
                                                   {.subtitle = texts.menu_bar_display_mode_subtitle, .trailing = menuBar})}),
               Gtk::PACK_SHRINK);
  }
};

}  // namespace

Gtk::Widget* makeGeneralSettings(ProviderContainer& graph) { return Gtk::make_managed<GeneralSettings>(graph); }

}  // namespace tovra
