// The account, help and about pages of the settings.
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>

#include "app/components/app_icon.h"
#include "app/components/app_toast.h"
#include "app/components/component_style.h"
#include "app/components/settings/feedback_panel.h"
#include "app/components/settings/licence_page.h"
#include "app/components/settings/settings_card.h"
#include "app/components/widget_liveness.h"
#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/auth_state_provider.h"
#include "app/providers/core_providers.h"
#include "app/providers/remote_config_provider.h"
#include "app/providers/service_providers.h"
#include "app/providers/settings_operations.h"
#include "app/services/auth/sign_up_agreement.h"
#include "app/services/auth/supabase_service.h"
#include "app/services/settings/data_preferences_notifier.h"
#include "app/services/settings/version_label.h"
#include "app/services/shell/check_for_updates_and_notify.h"
#include "app/services/shell/launch_external_url.h"
#include "app/views/settings_page.h"
#include "app/views/settings_pages.h"

namespace tovra {

namespace {

constexpr const char* kTag = "Settings";

constexpr const char* kCss = R"css(
#account-avatar { background-color: @tovra_primary; border-radius: 24px; min-width: 48px; min-height: 48px; }
#account-avatar label { color: @tovra_on_primary; font-weight: bold; font-size: 1.1em; }
.account-muted { color: @tovra_text_muted; font-size: 0.9em; }
.account-caption { font-weight: bold; font-size: 0.8em; color: @tovra_text_muted; }
.sync-badge { background-color: alpha(#2e9e5b, 0.12); border-radius: 12px; padding: 4px 10px; }
.sync-badge label { color: #2e9e5b; font-weight: bold; font-size: 0.85em; }
.sync-dot { background-color: #2e9e5b; border-radius: 4px; min-width: 8px; min-height: 8px; }
button.sign-out { border: 1px solid @tovra_error; background-image: none; background-color: transparent; }
button.sign-out label, button.sign-out image { color: @tovra_error; }
.about-title { font-size: 1.6em; font-weight: 800; color: @tovra_text; }
)css";

// The tile's tap runs after its click (or key press) is over, when there is no event to pop up at the
// pointer from: the menu opens under the tile it is attached to, by mouse and keyboard alike.
void popUnder(Gtk::Menu& menu) {
  if (Gtk::Widget* tile = menu.get_attach_widget())
    menu.popup_at_widget(tile, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
}

Gtk::Label* label(const std::string& text, const char* style = nullptr) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  l->set_line_wrap(true);
  if (style) l->get_style_context()->add_class(style);
  return l;
}

Gtk::Widget* rowText(const std::string& title, const std::string& subtitle) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 3);
  box->pack_start(*label(title, "settings-tile-title"), Gtk::PACK_SHRINK);
  box->pack_start(*label(subtitle, "settings-tile-subtitle"), Gtk::PACK_SHRINK);
  return box;
}

Gtk::Widget* syncBadge(const std::string& caption) {
  auto* badge = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  badge->get_style_context()->add_class("sync-badge");
  badge->set_valign(Gtk::ALIGN_CENTER);
  auto* dot = Gtk::make_managed<Gtk::Box>();
  dot->get_style_context()->add_class("sync-dot");
  dot->set_valign(Gtk::ALIGN_CENTER);
  badge->pack_start(*dot, Gtk::PACK_SHRINK);
  badge->pack_start(*Gtk::make_managed<Gtk::Label>(caption), Gtk::PACK_SHRINK);
  return badge;
}

class AccountSettings final : public SettingsPage {
 public:
  AccountSettings(ProviderContainer& graph, std::function<void()> signOut) : SettingsPage(graph), _signOut(std::move(signOut)) {
    installComponentStyle("account-settings", kCss);
    set_name("settings-page-account");
    watch(authStateProvider);
    watch(dataPreferencesProvider);
    rebuildNow();
  }

 private:
  void build() override {
    const AccountProfile profile = accountProfileOf(_graph.read(supabaseServiceProvider)->currentUser());
    auto* profileRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
    profileRow->get_style_context()->add_class("settings-tile");
    auto* avatar = Gtk::make_managed<Gtk::Box>();
    avatar->set_name("account-avatar");
    avatar->set_valign(Gtk::ALIGN_CENTER);
    auto* initials = Gtk::make_managed<Gtk::Label>(profile.initials);
    initials->set_name("account-initials");
    initials->set_halign(Gtk::ALIGN_CENTER);
    avatar->set_size_request(48, 48);
    avatar->pack_start(*initials, Gtk::PACK_EXPAND_WIDGET);
    profileRow->pack_start(*avatar, Gtk::PACK_SHRINK);
    auto* names = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    names->set_valign(Gtk::ALIGN_CENTER);
    if (profile.fullName) names->pack_start(*label(*profile.fullName, "settings-tile-title"), Gtk::PACK_SHRINK);
    auto* email = label(profile.email.value_or(t().profile.not_logged_in),
                        profile.fullName ? "account-muted" : "settings-tile-title");
    email->set_name("account-email");
    names->pack_start(*email, Gtk::PACK_SHRINK);
    names->pack_start(*label(t().settings.personal_account, "account-caption"), Gtk::PACK_SHRINK);
    profileRow->pack_start(*names, Gtk::PACK_EXPAND_WIDGET);

    // The line and its badge say the records reach the cloud: only true under cloud sync, and not while
    // the choice is unknown.
    Gtk::Box* syncRow = nullptr;
    if (_graph.read(dataPreferencesProvider).uploadsToCloud()) {
      syncRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
      syncRow->set_name("account-sync-row");
      syncRow->get_style_context()->add_class("settings-tile");
      syncRow->pack_start(*rowText(t().settings.sync_title, t().settings.sync_subtitle), Gtk::PACK_EXPAND_WIDGET);
      Gtk::Widget* badge = syncBadge(t().settings.cloud_sync_active);
      badge->set_name("account-cloud-sync-badge");
      syncRow->pack_end(*badge, Gtk::PACK_SHRINK);
    }

    auto* signOutRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    signOutRow->get_style_context()->add_class("settings-tile");
    auto* signOut = Gtk::make_managed<Gtk::Button>(t().settings.sign_out);
    signOut->set_name("settings-sign-out");
    signOut->set_image_from_icon_name("system-log-out-symbolic", Gtk::ICON_SIZE_BUTTON);
    signOut->set_always_show_image(true);
    signOut->get_style_context()->add_class("sign-out");
    signOut->signal_clicked().connect([signOutFn = _signOut] {
      if (signOutFn) Glib::signal_idle().connect_once(signOutFn);
    });
    signOutRow->pack_end(*signOut, Gtk::PACK_SHRINK);

    std::vector<Gtk::Widget*> rows{profileRow};
    if (syncRow) rows.push_back(syncRow);
    rows.push_back(signOutRow);
    pack_start(*cardOf(rows), Gtk::PACK_SHRINK);
  }

  std::function<void()> _signOut;
};

class HelpSettings final : public SettingsPage {
 public:
  explicit HelpSettings(ProviderContainer& graph) : SettingsPage(graph) {
    set_name("settings-page-help");
    rebuildNow();
  }

 private:
  void build() override {
    ProviderContainer* graph = &_graph;
    // The menu lives with the page; its items are found by name ("settings-replay-tour-<n>").
    _menu = std::make_unique<Gtk::Menu>();
    _menu->set_name("settings-replay-menu");
    int n = 1;
    for (HelpTour tour : kHelpTours) {
      auto* item = Gtk::make_managed<Gtk::MenuItem>(helpTourLabel(tour));
      item->set_name("settings-replay-tour-" + std::to_string(n++));
      item->signal_activate().connect([graph, tour] { spawn(replayTour(*graph, tour), kTag); });
      _menu->append(*item);
    }
    _menu->show_all();
    Gtk::Menu* menu = _menu.get();
    auto* replay = settingsTile(t().settings.replay_tours, {.name = "settings-replay-tours",
                                                            .subtitle = t().settings.replay_tours_subtitle,
                                                            .trailingIcon = "view-refresh-symbolic",
                                                            .onTap = [menu, alive = alive()] {
                                                              if (*alive) popUnder(*menu);
                                                            }});
    replay->set_tooltip_text(t().settings.replay_tours);
    _menu->attach_to_widget(*replay);
    auto* feedback = settingsTile(t().feedback.settings_tile,
                                  {.name = "settings-send-feedback",
                                   .subtitle = t().feedback.settings_tile_subtitle,
                                   .trailingIcon = "mail-send-symbolic",
                                   .onTap = [this, graph, alive = alive()] {
                                     if (*alive) openFeedbackPanel(*this, graph->read(feedbackServiceProvider));
                                   }});
    pack_start(*cardOf({replay, feedback}), Gtk::PACK_SHRINK);
  }

  std::unique_ptr<Gtk::Menu> _menu;
};

class AboutSettings final : public SettingsPage {
 public:
  explicit AboutSettings(ProviderContainer& graph) : SettingsPage(graph) {
    installComponentStyle("account-settings", kCss);
    set_name("settings-page-about");
    watch(packageInfoProvider);
    rebuildNow();
  }

 private:
  void build() override {
    const auto& texts = t().settings;
    const std::string version = versionLabel(_graph.read(packageInfoProvider));
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
    header->get_style_context()->add_class("settings-tile");
    header->pack_start(*makeAppIcon(56), Gtk::PACK_SHRINK);
    auto* names = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    names->set_valign(Gtk::ALIGN_CENTER);
    names->pack_start(*label("Tovra", "about-title"), Gtk::PACK_SHRINK);
    auto* versionText = label(version, "settings-tile-subtitle");
    versionText->set_name("about-version");
    names->pack_start(*versionText, Gtk::PACK_SHRINK);
    header->pack_start(*names, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*card(*header), Gtk::PACK_SHRINK);

    WidgetLiveness page(*this);
    auto open = [](std::string path) {
      return [url = std::string(kProductWebsiteBaseUrl) + path] { spawn(launchExternalUrl(url), kTag); };
    };
    auto* updates = settingsTile(texts.check_for_updates,
                                 {.name = "settings-check-updates",
                                  .subtitle = texts.check_for_updates_subtitle,
                                  .trailingIcon = "software-update-available-symbolic",
                                  .onTap = [page, remoteConfig = _graph.read(remoteConfigServiceProvider)] {
                                    UpdateCheckView view{[page] { return page.mounted(); },
                                                         [page](const std::string& message) {
                                                           if (page.mounted()) AppToast::info(*page.widget(), message);
                                                         }};
                                    spawn(checkForUpdatesAndNotify(remoteConfig, std::move(view)), kTag);
                                  }});
    auto* website = settingsTile(texts.website, {.name = "settings-website",
                                                 .subtitle = texts.website_subtitle,
                                                 .trailingIcon = "document-open-symbolic",
                                                 .onTap = open("")});
    auto* privacy = settingsTile(texts.privacy_policy, {.name = "settings-privacy",
                                                        .subtitle = texts.privacy_policy_subtitle,
                                                        .trailingIcon = "document-open-symbolic",
                                                        .onTap = open("/privacy")});
    auto* terms = settingsTile(texts.terms_of_service, {.name = "settings-terms",
                                                        .subtitle = texts.terms_of_service_subtitle,
                                                        .trailingIcon = "document-open-symbolic",
                                                        .onTap = open("/terms")});
    auto* licences = settingsTile(texts.open_source_licenses, {.name = "settings-licences",
                                                               .subtitle = texts.open_source_licenses_subtitle,
                                                               .trailingIcon = "go-next-symbolic",
                                                               .onTap = [page, version] {
                                                                 if (page.mounted()) openLicencePage(*page.widget(), version);
                                                               }});
    pack_start(*cardOf({updates, website, privacy, terms, licences}), Gtk::PACK_SHRINK);
  }
};

}  // namespace

Gtk::Widget* makeAccountSettings(ProviderContainer& graph, std::function<void()> signOut) {
  return Gtk::make_managed<AccountSettings>(graph, std::move(signOut));
}
Gtk::Widget* makeHelpSettings(ProviderContainer& graph) { return Gtk::make_managed<HelpSettings>(graph); }
Gtk::Widget* makeAboutSettings(ProviderContainer& graph) { return Gtk::make_managed<AboutSettings>(graph); }

Gtk::Widget* makeSettingsPage(SettingsSection section, ProviderContainer& graph, std::function<void()> signOut) {
  switch (section) {
    case SettingsSection::general: return makeGeneralSettings(graph);
    case SettingsSection::tracking: return makeTrackingSettings(graph);
    case SettingsSection::data: return makeDataSettings(graph);
    case SettingsSection::ai: return makeAiSettings(graph);
    case SettingsSection::account: return makeAccountSettings(graph, std::move(signOut));
    case SettingsSection::help: return makeHelpSettings(graph);
    case SettingsSection::about: return makeAboutSettings(graph);
  }
  return makeGeneralSettings(graph);
}

}  // namespace tovra
