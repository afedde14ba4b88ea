#include "app/views/settings_view.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/settings.h>

#include "app/components/coach_mark_overlay.h"
#include "app/components/component_style.h"
#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/section_tour_notifier.h"
#include "app/views/settings_pages.h"

namespace tovra {

namespace {

constexpr const char* kTag = "SettingsView";

constexpr const char* kCss = R"css(
#settings-view { background-color: @tovra_window_bg; }
#settings-nav { padding: 24px 12px 16px 12px; }
#settings-title { font-size: 1.7em; font-weight: 800; color: @tovra_text; margin: 0 8px 16px 8px; }
button.settings-nav-item {
  background-image: none; background-color: transparent; box-shadow: none; border: none;
  border-radius: 8px; padding: 7px 10px;
}
button.settings-nav-item:hover { background-color: alpha(@tovra_text, 0.05); }
button.settings-nav-item label { font-weight: 500; color: @tovra_text; }
button.settings-nav-item image { color: @tovra_text_muted; }
button.settings-nav-item.selected { background-color: alpha(@tovra_primary, 0.12); }
button.settings-nav-item.selected label { font-weight: bold; color: @tovra_primary; }
button.settings-nav-item.selected image { color: @tovra_primary; }
#settings-heading { font-size: 1.7em; font-weight: 800; color: @tovra_text; }
#settings-column { padding: 28px 32px 40px 32px; }
)css";

struct SectionInfo {
  SettingsSection section;
  const char* key;
  const char* iconName;
  const std::string& (*label)();
};

const SectionInfo kSections[] = {
    {SettingsSection::general, "general", "preferences-system-symbolic",
     []() -> const std::string& { return t().settings.nav_general; }},
    {SettingsSection::tracking, "tracking", "security-high-symbolic",
     []() -> const std::string& { return t().settings.nav_tracking; }},
    {SettingsSection::data, "data", "drive-harddisk-symbolic",
     []() -> const std::string& { return t().preferences.section_storage; }},
    {SettingsSection::ai, "ai", "starred-symbolic", []() -> const std::string& { return t().preferences.section_ai; }},
    {SettingsSection::account, "account", "avatar-default-symbolic",
     []() -> const std::string& { return t().settings.nav_account; }},
    {SettingsSection::help, "help", "help-browser-symbolic", []() -> const std::string& { return t().settings.nav_help; }},
    {SettingsSection::about, "about", "help-about-symbolic",
     []() -> const std::string& { return t().settings.section_about; }},
};

const SectionInfo& infoOf(SettingsSection section) {
  for (const SectionInfo& info : kSections)
    if (info.section == section) return info;
  return kSections[0];
}

// A column as wide as its space allows, up to `maxWidth`, when it is aligned to the start.
class MaxWidthBox : public Gtk::Box {
 public:
  explicit MaxWidthBox(int maxWidth) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), _maxWidth(maxWidth) {}

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    Gtk::Box::get_preferred_width_vfunc(minimum, natural);
    minimum = std::min(minimum, _maxWidth);
    natural = _maxWidth;
  }

 private:
  int _maxWidth;
};

Task<void> completeSettingsTour(ProviderContainer* container) {
  co_await container->read(preferencesTourCompletedProvider.notifier()).completeTour();
}

}  // namespace

SettingsView::SettingsView(ProviderContainer& container, std::function<void()> signOut)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0), _container(container), _signOut(std::move(signOut)) {
  installComponentStyle("settings-view", kCss);
  set_name("settings-view");

  auto* nav = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  nav->set_name("settings-nav");
  nav->set_size_request(232, -1);
  auto* title = Gtk::make_managed<Gtk::Label>(t().settings.title);
  title->set_name("settings-title");
  title->set_xalign(0);
  nav->pack_start(*title, Gtk::PACK_SHRINK);
  auto* bottom = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  for (const SectionInfo& info : kSections) {
    auto* item = Gtk::make_managed<Gtk::Button>();
    item->set_name(std::string("settings-nav-") + info.key);
    item->get_style_context()->add_class("settings-nav-item");
    item->set_relief(Gtk::RELIEF_NONE);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(info.iconName, Gtk::ICON_SIZE_BUTTON);
    row->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* text = Gtk::make_managed<Gtk::Label>(info.label());
    text->set_xalign(0);
    text->set_ellipsize(Pango::ELLIPSIZE_END);
    row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
    item->add(*row);
    item->get_accessible()->set_name(info.label());
    ProviderContainer* graph = &_container;
    const SettingsSection section = info.section;
    item->signal_clicked().connect([graph, section] { graph->read(settingsSectionProvider.notifier()).set(section); });
    const bool atBottom = section == SettingsSection::account || section == SettingsSection::help ||
                          section == SettingsSection::about;
    (atBottom ? bottom : nav)->pack_start(*item, Gtk::PACK_SHRINK);
    _nav.emplace_back(section, item);
  }
  nav->pack_end(*bottom, Gtk::PACK_SHRINK);
  pack_start(*nav, Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);

  _contentArea = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  pack_start(*_contentArea, Gtk::PACK_EXPAND_WIDGET);

  _subscriptions.push_back(_container.listen(settingsSectionProvider, [this](SettingsSection, SettingsSection) {
    // Not inside the nav item's own click: the page it replaces may be the one that asked.
    std::shared_ptr<bool> alive = _alive;
    Glib::signal_idle().connect_once([this, alive] {
      if (*alive) _showSection();
    });
  }));
  _subscriptions.push_back(_container.listen(preferencesTourCompletedProvider, [this](bool previous, bool next) {
    if (previous && !next) _showTour();
  }));
  _showSection();

  _firstDraw = signal_draw().connect(
      [this](const Cairo::RefPtr<Cairo::Context>&) {
        _firstDraw.disconnect();
        std::shared_ptr<bool> alive = _alive;
        Glib::signal_idle().connect_once([this, alive] {
          if (*alive && !_container.read(preferencesTourCompletedProvider)) _showTour();
        });
        return false;
      },
      true);
}

SettingsView::~SettingsView() {
  *_alive = false;
  _firstDraw.disconnect();
  _subscriptions.clear();
  if (auto tour = _tour.lock()) tour->abandon();
}

void SettingsView::_styleNav() {
  const SettingsSection selected = _container.read(settingsSectionProvider);
  for (auto& [section, item] : _nav) {
    if (section == selected)
      item->get_style_context()->add_class("selected");
    else
      item->get_style_context()->remove_class("selected");
  }
}

void SettingsView::_showSection() {
  _styleNav();
  const SettingsSection section = _container.read(settingsSectionProvider);
  if (_scroller) gtk_widget_destroy(GTK_WIDGET(_scroller->gobj()));
  _scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  _scroller->set_name("settings-content");
  _scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* column = Gtk::make_managed<MaxWidthBox>(760);
  column->set_name("settings-column");
  column->set_halign(Gtk::ALIGN_START);
  column->set_valign(Gtk::ALIGN_START);
  auto* heading = Gtk::make_managed<Gtk::Label>(infoOf(section).label());
  heading->set_name("settings-heading");
  heading->set_xalign(0);
  heading->set_line_wrap(true);
  column->pack_start(*heading, Gtk::PACK_SHRINK);
  column->pack_start(*makeSettingsPage(section, _container, _signOut), Gtk::PACK_SHRINK);
  _scroller->add(*column);
  _contentArea->pack_start(*_scroller, Gtk::PACK_EXPAND_WIDGET);
  _scroller->show_all();
}

void SettingsView::_showTour() {
  if (_tour.lock()) return;
  Gtk::Overlay* host = nullptr;
  for (Gtk::Widget* w = get_parent(); w && !host; w = w->get_parent()) host = dynamic_cast<Gtk::Overlay*>(w);
  if (!host) return;
  const bool dark = Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme().get_value();
  struct Step {
    SettingsSection section;
    const char* identifier;
    const char* title;
    const char* body;
  };
  const Step steps[] = {
      {SettingsSection::general, "general", "Match your desktop",
       "Switch the app's platform style and light/dark theme to fit how you work, and pick from 10 languages."},
      {SettingsSection::tracking, "tracking", "Keep sensitive apps private",
       "Exclude password managers, banking sites, and anything else you never want tracked."},
      {SettingsSection::data, "data", "Choose where your data lives",
       "Keep everything offline, add automatic backups, or sync to the cloud \u2014 pick the storage mode that fits "
       "how you work."},
      {SettingsSection::ai, "ai", "AI email summaries",
       "Once your data syncs to the cloud, Tovra summarises your inbox activity for you automatically."},
  };
  std::vector<TourTarget> targets;
  for (const Step& step : steps) {
    for (auto& [section, item] : _nav)
      if (section == step.section)
        targets.push_back(buildTourTarget(CalloutSide::right, step.body, step.identifier, dark, *item, step.title));
  }
  ProviderContainer* container = &_container;
  auto complete = [container] { spawn(completeSettingsTour(container), kTag); };
  _tour = showCompletingCoachMarkTour(*host, complete, std::move(targets));
}

}  // namespace tovra
