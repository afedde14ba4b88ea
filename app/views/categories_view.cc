#include "app/components/first_frame.h"
#include "app/views/categories_view.h"

#include <utility>

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/settings.h>
#include <gtkmm/stack.h>
#include <gtkmm/stackswitcher.h>

#include "app/components/coach_mark_overlay.h"
#include "app/components/component_style.h"
#include "app/components/editor_parts.h"
#include "app/components/widget_liveness.h"
#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/classification_writes.h"
#include "app/providers/data_providers.h"
#include "app/providers/section_tour_notifier.h"
#include "app/providers/theme_state_notifier.h"
#include "app/views/categories_pages.h"

namespace tovra {

namespace {

constexpr const char* kTag = "CategoriesView";

constexpr const char* kCss = R"css(
#categories-view { background-color: @tovra_window_bg; }
.categories-title { font-size: 22px; font-weight: bold; }
.categories-muted { color: @tovra_text_muted; }
.categories-section { font-size: 12px; font-weight: bold; color: @tovra_text_muted; letter-spacing: 1px; }
.categories-badge { font-size: 11px; padding: 1px 8px; border-radius: 8px; border: 1px solid @tovra_divider;
                    color: @tovra_text_muted; }
.categories-badge-override { color: @tovra_primary; border-color: @tovra_primary; }
.categories-chip { font-size: 11px; padding: 1px 8px; border-radius: 8px; background-color: alpha(@tovra_text, 0.07); }
.categories-priority { font-size: 11px; font-weight: bold; padding: 1px 6px; border-radius: 6px;
                       background-color: alpha(@tovra_primary, 0.15); color: @tovra_primary; }
.categories-overridden-tag { font-size: 10px; font-weight: bold; padding: 0 6px; border-radius: 6px;
                             background-color: alpha(#FFA000, 0.2); color: #FF8F00; }
.categories-card { padding: 10px 14px; }
#override-dialog .dialog-card { border: 1px solid @tovra_divider; border-radius: 0; }
)css";

bool themeIsDark() { return Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme().get_value(); }

}  // namespace

CategoriesView::CategoriesView(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), _container(container) {
  installComponentStyle("categories-view", kCss);
  set_name("categories-view");
  set_border_width(24);

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  header->set_name("categories-header");
  header->pack_start(*wrappedLabel(t().categories.title, "categories-title"), Gtk::PACK_SHRINK);
  header->pack_start(*wrappedLabel(t().categories.subtitle, "categories-muted"), Gtk::PACK_SHRINK);
  pack_start(*header, Gtk::PACK_SHRINK);
  _header = header;

  _pages = Gtk::make_managed<Gtk::Stack>();
  _pages->set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  auto* switcher = Gtk::make_managed<Gtk::StackSwitcher>();
  switcher->set_stack(*_pages);
  switcher->set_name("categories-tab-bar");
  switcher->set_halign(Gtk::ALIGN_START);
  _tabBar = switcher;
  pack_start(*switcher, Gtk::PACK_SHRINK);
  pack_start(*_pages, Gtk::PACK_EXPAND_WIDGET);

  auto writes = writesThrough(container);
  _apps = Gtk::make_managed<CategoriesItemPage>(container, writes, RuleField::appName);
  _websites = Gtk::make_managed<CategoriesItemPage>(container, writes, RuleField::urlDomain);
  _classes = Gtk::make_managed<CategoriesClassesPage>(container, writes);
  _rules = Gtk::make_managed<CategoriesRulesPage>(container, std::move(writes));
  _pages->add(*_apps, "apps", t().categories.tab_classifications);
  _pages->add(*_websites, "websites", t().categories.tab_websites);
  _pages->add(*_classes, "categories", t().categories.tab_categories);
  _pages->add(*_rules, "rules", t().categories.tab_rules);

  auto changed = [this](const auto&, const auto&) { _rebuildSoon(); };
  _subscriptions.push_back(_container.listen(uniqueAppsProvider, changed));
  _subscriptions.push_back(_container.listen(uniqueDomainsProvider, changed));
  _subscriptions.push_back(_container.listen(categoriesProvider, changed));
  _subscriptions.push_back(_container.listen(trackingRulesProvider, changed));
  _subscriptions.push_back(_container.listen(userCategorySettingsProvider, changed));
  _subscriptions.push_back(_container.listen(themeStateProvider, changed));
  _rebuild();

  std::weak_ptr<bool> alive = _alive;
  _firstDraw = whenFirstDrawnAndIdle(*this, [this, alive] {
    if (alive.lock()) _showTourIfDue();
  });
}

CategoriesView::~CategoriesView() {
  *_alive = false;
  _alive.reset();
  _subscriptions.clear();
  _pending.disconnect();
  _firstDraw.disconnect();
  if (auto tour = _tour.lock()) tour->abandon();
}

void CategoriesView::showTab(const std::string& name) { _pages->set_visible_child(name); }

void CategoriesView::_rebuildSoon() {
  if (_pending.connected()) return;
  _pending = Glib::signal_idle().connect([this] {
    _rebuild();
    return false;
  });
}

void CategoriesView::_rebuild() {
  _pending.disconnect();
  _apps->fill();
  _websites->fill();
  _classes->fill();
  _rules->fill();
}

Gtk::Window* CategoriesView::overrideDialog() const { return _rules->overrideDialog(); }

void CategoriesView::openOverrideDialog(const models::TrackingRule& builtIn) { _rules->openOverrideDialog(builtIn); }

void CategoriesView::_showTourIfDue() {
  if (_tour.lock() || _container.read(categoriesTourCompletedProvider)) return;
  if (!WidgetLiveness(*this).mounted()) return;
  Gtk::Overlay* host = nullptr;
  for (Gtk::Widget* w = get_parent(); w && !host; w = w->get_parent()) host = dynamic_cast<Gtk::Overlay*>(w);
  if (!host) return;
  const bool dark = themeIsDark();
  std::vector<TourTarget> targets;
  targets.push_back(buildTourTarget(CalloutSide::bottom,
                                    "This is where Tovra learns what your work actually means \u2014 classify apps, sites, "
                                    "and rules so your Focus Score reflects reality.",
                                    "categories_header", dark, *_header, "Teach Tovra what matters"));
  targets.push_back(buildTourTarget(CalloutSide::bottom,
                                    "Quick-classify apps and websites, set what each category means for you, or write "
                                    "advanced matching rules \u2014 all in one place.",
                                    "categories_tab_bar", dark, *_tabBar, "Four ways to organise"));
  targets.push_back(buildTourTarget(CalloutSide::bottom, "Type to filter the list down to the app you're looking for.",
                                    "categories_search_bar", dark, _apps->search(), "Find any app instantly"));
  targets.push_back(buildTourTarget(CalloutSide::top,
                                    "Every app Tovra has seen gets an auto-detected category \u2014 pick a different one "
                                    "from the dropdown to override it.",
                                    "categories_apps_list", dark, _apps->list(), "Classify with one click"));
  ProviderContainer* container = &_container;
  auto complete = [container] { spawn(container->read(categoriesTourCompletedProvider.notifier()).completeTour(), kTag); };
  _tour = showCompletingCoachMarkTour(*host, complete, std::move(targets));
}

}  // namespace tovra
