// The five pages of the first-run flow (the frame is in onboarding_view.cc).
#include <memory>

#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stack.h>
#include <gtkmm/switch.h>

#include "app/components/loading_spinner.h"
#include "app/components/selection_card.h"
#include "app/components/time_picker_dialog.h"
#include "app/components/widget_liveness.h"
#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/analytics/analytics_consent_notifier.h"
#include "app/providers/locale_state_notifier.h"
#include "app/views/onboarding_view.h"

namespace tovra {

namespace {

constexpr const char* kTag = OnboardingFlow::kTag;

using TextOf = const std::string& (*)(const Translations&);

struct RoleCard {
  const char* role;
  TextOf title;
  TextOf description;
  const char* icon;
};
const RoleCard kRoleCards[] = {
    {"developer", [](const Translations& t) -> const std::string& { return t.onboarding.role_developer; },
     [](const Translations& t) -> const std::string& { return t.onboarding.role_developer_desc; },
     "utilities-terminal-symbolic"},
    {"designer", [](const Translations& t) -> const std::string& { return t.onboarding.role_designer; },
     [](const Translations& t) -> const std::string& { return t.onboarding.role_designer_desc; },
     "applications-graphics-symbolic"},
    {"product_manager", [](const Translations& t) -> const std::string& { return t.onboarding.role_product_manager; },
     [](const Translations& t) -> const std::string& { return t.onboarding.role_product_manager_desc; },
     "view-grid-symbolic"},
    {"writer", [](const Translations& t) -> const std::string& { return t.onboarding.role_writer; },
     [](const Translations& t) -> const std::string& { return t.onboarding.role_writer_desc; }, "document-edit-symbolic"},
    {"other", [](const Translations& t) -> const std::string& { return t.onboarding.role_other; },
     [](const Translations& t) -> const std::string& { return t.onboarding.role_other_desc; }, "view-app-grid-symbolic"},
};

struct StorageCard {
  DataStoragePreference preference;
  TextOf title;
  TextOf description;
  const char* icon;
};
const StorageCard kStorageCards[] = {
    {DataStoragePreference::offlineOnly, [](const Translations& t) -> const std::string& { return t.preferences.storage_offline_title; },
     [](const Translations& t) -> const std::string& { return t.preferences.storage_offline_desc; }, "computer-symbolic"},
    {DataStoragePreference::offlineWithBackup,
     [](const Translations& t) -> const std::string& { return t.preferences.storage_backup_title; },
     [](const Translations& t) -> const std::string& { return t.preferences.storage_backup_desc; }, "drive-harddisk-symbolic"},
    {DataStoragePreference::cloudSync, [](const Translations& t) -> const std::string& { return t.preferences.storage_cloud_title; },
     [](const Translations& t) -> const std::string& { return t.preferences.storage_cloud_desc; }, "weather-overcast-symbolic"},
};

// The fixed day letters, Sunday first, the same in every language.
constexpr const char* kDayLetters[] = {"S", "M", "T", "W", "T", "F", "S"};

Task<void> setLocaleVia(ProviderContainer* container, AppLocale locale) {
  std::shared_ptr<LocaleStateNotifier> notifier = container->read(localeStateProvider.notifier()).shared_from_this();
  co_await notifier->setLocale(locale);
}

Task<void> setConsentVia(ProviderContainer* container, bool granted) {
  AnalyticsConsentNotifier& notifier = container->read(analyticsConsentProvider.notifier());
  co_await notifier.setConsent(granted);
}

Gtk::Label* label(const std::string& text, const char* style, float xalign = 0) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(xalign);
  l->set_line_wrap(true);
  l->set_max_width_chars(60);
  if (style) l->get_style_context()->add_class(style);
  return l;
}

Gtk::Image* icon(const char* name, int size) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  image->set_pixel_size(size);
  return image;
}

// Scrolls `child` into view once the list first has its size: the chosen language may be low in the
// list, and choosing one builds the pages again.
void revealOnceAllocated(Gtk::ScrolledWindow& scroller, Gtk::Widget& child) {
  auto connection = std::make_shared<sigc::connection>();
  *connection = scroller.signal_size_allocate().connect(
      [&scroller, &child, connection](Gtk::Allocation&) {
        int x = 0, y = 0;
        Gtk::Widget* content = scroller.get_child();
        if (!content || !child.translate_coordinates(*content, 0, 0, x, y) || child.get_allocated_height() <= 1) return;
        connection->disconnect();
        Glib::RefPtr<Gtk::Adjustment> adjustment = scroller.get_vadjustment();
        const double bottom = y + child.get_allocated_height() + 12;  // and the list's bottom margin
        if (bottom > adjustment->get_value() + adjustment->get_page_size())
          adjustment->set_value(bottom - adjustment->get_page_size());
      },
      /*after=*/true);
}

// Title and subtitle over the page's content; a list scrolls inside the page, showing `reveal` if given.
Gtk::Box* page(int index, const std::string& title, const std::string& subtitle, Gtk::Widget& content, bool scrolls,
               Gtk::Widget* reveal = nullptr) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  box->set_name("onboarding-page-" + std::to_string(index));
  box->set_margin_start(28);
  box->set_margin_end(28);
  box->set_margin_top(16);
  box->pack_start(*label(title, "onboarding-title"), Gtk::PACK_SHRINK);
  auto* sub = label(subtitle, "onboarding-subtitle");
  sub->set_margin_bottom(14);
  box->pack_start(*sub, Gtk::PACK_SHRINK);
  if (scrolls) {
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->add(content);
    if (reveal) revealOnceAllocated(*scroller, *reveal);
    box->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  } else {
    box->pack_start(content, Gtk::PACK_EXPAND_WIDGET);
  }
  return box;
}

// A rounded box tinted with its colour: the icon in a round badge, a bold title and grey text.
Gtk::Box* infoTile(const char* colour, const char* iconName, const std::string& title, const std::string& text) {
  auto* tile = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  tile->get_style_context()->add_class("onboarding-info-tile");
  tile->get_style_context()->add_class(colour);
  auto* badge = icon(iconName, 18);
  badge->get_style_context()->add_class("onboarding-badge");
  badge->get_style_context()->add_class(colour);
  badge->set_valign(Gtk::ALIGN_START);
  tile->pack_start(*badge, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 3);
  texts->pack_start(*label(title, "onboarding-info-title"), Gtk::PACK_SHRINK);
  texts->pack_start(*label(text, "onboarding-info-text"), Gtk::PACK_SHRINK);
  tile->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  return tile;
}

}  // namespace

void OnboardingView::_buildPages() {
  _disposal.destroyChildrenSoon(*_stack);
  _languageCards.clear();
  _roleCards.clear();
  _storageCards.clear();
  _days = {};
  Gtk::Widget* pages[] = {_languagePage(), _rolePage(), _schedulePage(), _privacyPage(), _successPage()};
  for (int i = 0; i < OnboardingFlow::kPageCount; ++i) _stack->add(*pages[i], "page-" + std::to_string(i));
  _stack->show_all();
  _stack->set_visible_child("page-" + std::to_string(_flow->state().currentPage), Gtk::STACK_TRANSITION_TYPE_NONE);
  _syncPages();
}

Gtk::Widget* OnboardingView::_languagePage() {
  const auto& tr = t().onboarding;
  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  list->set_margin_bottom(12);
  const AppLocale chosen = _container.read(localeStateProvider);
  Gtk::Widget* chosenCard = nullptr;
  for (AppLocale locale : kAppLocales) {
    auto* card = Gtk::make_managed<SelectionCard>("preferences-desktop-locale-symbolic", std::string(nativeName(locale)),
                                                  std::nullopt, /*showsCheck=*/true);
    card->set_name("onboarding-language-" + std::string(languageCode(locale)));
    ProviderContainer* c = &_container;
    card->signal_clicked().connect([c, locale] { spawn(setLocaleVia(c, locale), kTag); });
    list->pack_start(*card, Gtk::PACK_SHRINK);
    _languageCards[locale] = card;
    if (locale == chosen) chosenCard = card;
  }
  return page(0, tr.title_language, tr.subtitle_language, *list, true, chosenCard);
}

Gtk::Widget* OnboardingView::_rolePage() {
  const auto& tr = t().onboarding;
  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  list->set_margin_bottom(12);
  for (const RoleCard& role : kRoleCards) {
    auto* card = Gtk::make_managed<SelectionCard>(role.icon, role.title(t()), role.description(t()), /*showsCheck=*/false);
    card->set_name(std::string("onboarding-role-") + role.role);
    card->signal_clicked().connect([this, name = std::string(role.role)] { _flow->selectRole(name); });
    list->pack_start(*card, Gtk::PACK_SHRINK);
    _roleCards[role.role] = card;
  }
  return page(1, tr.title_welcome, tr.subtitle_welcome, *list, true);
}

Gtk::Widget* OnboardingView::_schedulePage() {
  const auto& tr = t().onboarding;
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  content->pack_start(*label(tr.work_hours, "onboarding-heading"), Gtk::PACK_SHRINK);

  auto* tiles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  tiles->set_homogeneous(true);
  for (bool start : {true, false}) {
    auto* tile = Gtk::make_managed<Gtk::Button>();
    tile->set_name(start ? "onboarding-start-time" : "onboarding-end-time");
    tile->get_style_context()->add_class("onboarding-time-tile");
    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    inner->pack_start(*label(start ? tr.start_time : tr.end_time, "onboarding-time-caption"), Gtk::PACK_SHRINK);
    auto* value = label("", "onboarding-time-value");
    value->set_name(start ? "onboarding-start-time-value" : "onboarding-end-time-value");
    (start ? _startTime : _endTime) = value;
    inner->pack_start(*value, Gtk::PACK_SHRINK);
    tile->add(*inner);
    tile->signal_clicked().connect([this, start] { _pickTime(start); });
    tiles->pack_start(*tile, Gtk::PACK_EXPAND_WIDGET);
  }
  content->pack_start(*tiles, Gtk::PACK_SHRINK);

  auto* daysHeading = label(tr.work_days, "onboarding-heading");
  daysHeading->set_margin_top(18);
  content->pack_start(*daysHeading, Gtk::PACK_SHRINK);
  auto* days = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  days->set_homogeneous(true);
  for (int day = 0; day < 7; ++day) {
    auto* toggle = Gtk::make_managed<Gtk::Button>(kDayLetters[day]);
    toggle->set_name("onboarding-day-" + std::to_string(day));
    toggle->get_style_context()->add_class("onboarding-day");
    toggle->set_halign(Gtk::ALIGN_CENTER);
    toggle->set_size_request(40, 40);
    toggle->signal_clicked().connect([this, day] { _flow->toggleWorkDay(day); });
    days->pack_start(*toggle, Gtk::PACK_EXPAND_WIDGET);
    _days[static_cast<std::size_t>(day)] = toggle;
  }
  content->pack_start(*days, Gtk::PACK_SHRINK);
  return page(2, tr.title_schedule, tr.subtitle_schedule, *content, false);
}

Gtk::Widget* OnboardingView::_privacyPage() {
  const auto& tr = t().onboarding;
  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  list->set_margin_bottom(12);
  list->pack_start(*infoTile("blue", "preferences-desktop-accessibility-symbolic", tr.permission_accessibility,
                             tr.permission_accessibility_desc),
                   Gtk::PACK_SHRINK);
  _permissionRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  _permissionRow->set_name("onboarding-accessibility-status");
  _permissionRow->set_margin_start(4);
  list->pack_start(*_permissionRow, Gtk::PACK_SHRINK);
  list->pack_start(*infoTile("green", "security-high-symbolic", tr.privacy_guarantee, tr.privacy_guarantee_desc),
                   Gtk::PACK_SHRINK);

  auto* consent = infoTile("purple", "user-info-symbolic", tr.analytics_consent_title, tr.analytics_consent_desc);
  _consent = Gtk::make_managed<Gtk::Switch>();
  _consent->set_name("onboarding-analytics-consent");
  _consent->set_valign(Gtk::ALIGN_CENTER);
  ProviderContainer* c = &_container;
  _consent->property_active().signal_changed().connect([this, c] {
    if (_syncingConsent) return;
    spawn(setConsentVia(c, _consent->get_active()), kTag);
  });
  consent->pack_end(*_consent, Gtk::PACK_SHRINK);
  list->pack_start(*consent, Gtk::PACK_SHRINK);

  auto* heading = label(tr.title_data_prefs, "onboarding-heading");
  heading->set_margin_top(12);
  list->pack_start(*heading, Gtk::PACK_SHRINK);
  list->pack_start(*label(tr.subtitle_data_prefs, "onboarding-subtitle"), Gtk::PACK_SHRINK);
  for (const StorageCard& storage : kStorageCards) {
    auto* card = Gtk::make_managed<SelectionCard>(storage.icon, storage.title(t()), storage.description(t()),
                                                  /*showsCheck=*/true);
    card->set_name("onboarding-storage-" + std::string(storageKeyOf(storage.preference)));
    card->signal_clicked().connect([this, p = storage.preference] { _flow->selectStoragePreference(p); });
    list->pack_start(*card, Gtk::PACK_SHRINK);
    _storageCards[storage.preference] = card;
  }
  return page(3, tr.title_privacy, tr.subtitle_privacy, *list, true);
}

Gtk::Widget* OnboardingView::_successPage() {
  const auto& tr = t().onboarding;
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 14);
  box->set_name("onboarding-page-4");
  box->set_halign(Gtk::ALIGN_CENTER);
  box->set_valign(Gtk::ALIGN_CENTER);
  box->set_margin_start(40);
  box->set_margin_end(40);
  auto* badge = icon("object-select-symbolic", 56);
  badge->get_style_context()->add_class("onboarding-success-badge");
  badge->set_halign(Gtk::ALIGN_CENTER);
  box->pack_start(*badge, Gtk::PACK_SHRINK);
  auto* title = label(tr.title_done, "onboarding-title", 0.5f);
  title->set_justify(Gtk::JUSTIFY_CENTER);
  box->pack_start(*title, Gtk::PACK_SHRINK);
  auto* text = label(tr.subtitle_done, "onboarding-subtitle", 0.5f);
  text->set_justify(Gtk::JUSTIFY_CENTER);
  box->pack_start(*text, Gtk::PACK_SHRINK);
  return box;
}

void OnboardingView::_syncPages() {
  const OnboardingState& state = _flow->state();
  const AppLocale locale = _container.read(localeStateProvider);
  for (auto& [cardLocale, card] : _languageCards) card->setSelected(cardLocale == locale);
  for (auto& [role, card] : _roleCards) card->setSelected(role == state.role);
  for (auto& [preference, card] : _storageCards) card->setSelected(preference == state.storagePreference);
  if (_startTime) _startTime->set_text(formatTimeOfDay(state.workStart, locale));
  if (_endTime) _endTime->set_text(formatTimeOfDay(state.workEnd, locale));
  for (std::size_t day = 0; day < _days.size(); ++day) {
    if (!_days[day]) continue;
    auto style = _days[day]->get_style_context();
    if (state.workDays[day])
      style->add_class("on");
    else
      style->remove_class("on");
  }

  if (_consent) {
    _syncingConsent = true;
    _consent->set_active(_container.read(analyticsConsentProvider));
    _syncingConsent = false;
  }

  if (_permissionRow) {
    _disposal.destroyChildrenSoon(*_permissionRow);
    const auto& tr = t().onboarding;
    if (state.accessibilityPermission == AccessibilityPermission::unknown) {
      auto* spinner = Gtk::make_managed<LoadingSpinner>();
      spinner->set_size_request(18, 18);
      _permissionRow->pack_start(*spinner, Gtk::PACK_SHRINK);
    } else {
      const bool granted = state.accessibilityPermission == AccessibilityPermission::granted;
      auto* mark = icon(granted ? "object-select-symbolic" : "dialog-warning-symbolic", 18);
      mark->get_style_context()->add_class(granted ? "onboarding-status-granted" : "onboarding-status-missing");
      _permissionRow->pack_start(*mark, Gtk::PACK_SHRINK);
      auto* text = label(granted ? tr.accessibility_status_granted : tr.accessibility_status_not_granted, nullptr);
      text->set_valign(Gtk::ALIGN_CENTER);
      _permissionRow->pack_start(*text, Gtk::PACK_SHRINK);
      if (!granted) {
        // There is nothing to open on this desktop; the button is there for the same form everywhere.
        auto* open = Gtk::make_managed<Gtk::Button>(tr.accessibility_open_settings);
        open->set_name("onboarding-accessibility-open-settings");
        open->get_style_context()->add_class("text");
        _permissionRow->pack_start(*open, Gtk::PACK_SHRINK);
      }
      auto* recheck = Gtk::make_managed<Gtk::Button>();
      recheck->set_name("onboarding-accessibility-recheck");
      recheck->set_image_from_icon_name("view-refresh-symbolic", Gtk::ICON_SIZE_BUTTON);
      recheck->set_relief(Gtk::RELIEF_NONE);
      recheck->set_tooltip_text(tr.accessibility_recheck);
      recheck->signal_clicked().connect([this] { spawn(_flow->checkAccessibilityPermission(), kTag); });
      _permissionRow->pack_start(*recheck, Gtk::PACK_SHRINK);
    }
    _permissionRow->show_all();
  }
}

void OnboardingView::_pickTime(bool start) {
  const TimeOfDay current = start ? _flow->state().workStart : _flow->state().workEnd;
  std::weak_ptr<OnboardingFlow> flow = _flow;
  openTimePicker(*this, current.hour, current.minute, [flow, start](int hour, int minute) {
    auto live = flow.lock();
    if (!live) return;
    if (start)
      live->setWorkStart({hour, minute});
    else
      live->setWorkEnd({hour, minute});
  });
}

}  // namespace tovra
