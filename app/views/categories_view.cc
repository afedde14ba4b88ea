#include "app/components/first_frame.h"
#include "app/views/categories_view.h"

#include <cctype>
#include <utility>

#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/entry.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/settings.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>
#include <gtkmm/stackswitcher.h>
#include <gtkmm/window.h>

#include "app/components/app_toast.h"
#include "app/components/cairo_drawing.h"
#include "app/components/coach_mark_overlay.h"
#include "app/components/component_style.h"
#include "app/components/dot_chooser.h"
#include "app/components/editor_parts.h"
#include "app/components/rule_form.h"
#include "app/components/widget_liveness.h"
#include "app/core/async/spawn.h"
#include "app/core/time/date_time.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/categories_actions.h"
#include "app/providers/classification_writes.h"
#include "app/providers/core_providers.h"
#include "app/providers/data_providers.h"
#include "app/providers/page_load_state.h"
#include "app/providers/section_tour_notifier.h"
#include "app/providers/theme_state_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/auth/supabase_service.h"
#include "app/services/categories/category_classification.h"
#include "app/services/categories/colour_text.h"
#include "app/services/categories/item_search.h"
#include "app/services/categories/rule_lists.h"
#include "app/services/tracking/tracking_service.h"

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

Gtk::Label* dotAndName(const models::Category& category, bool bold, bool struck = false, bool colouredName = true) {
  const std::string colour = markupColour(category.colorHex);
  std::string name = Glib::Markup::escape_text(category.displayName);
  if (struck) name = "<s>" + name + "</s>";
  if (bold) name = "<b>" + name + "</b>";
  if (colouredName) name = "<span foreground=\"" + colour + "\">" + name + "</span>";
  auto* l = Gtk::make_managed<Gtk::Label>();
  l->set_markup("<span foreground=\"" + colour + "\">\u25CF</span>  " + name);
  l->set_xalign(0);
  return l;
}

// A globe in the colour of the website's category.
Gtk::Image* globe(const std::string& colourText) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  const std::uint32_t argb = colourFromText(colourText);
  Gdk::RGBA rgba;
  rgba.set_rgba(((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0, 1.0);
  Gtk::IconInfo info = Gtk::IconTheme::get_default()->lookup_icon("web-browser-symbolic", 16, Gtk::IconLookupFlags(0));
  if (info) {
    bool wasSymbolic = false;
    image->set(info.load_symbolic(rgba, rgba, rgba, rgba, wasSymbolic));
  }
  return image;
}

// A square with the item's first letter, in the category's colour (grey without one).
Gtk::DrawingArea* letterTile(const std::string& item, std::optional<std::string> colourText) {
  auto* tile = Gtk::make_managed<Gtk::DrawingArea>();
  tile->set_size_request(36, 36);
  tile->set_valign(Gtk::ALIGN_CENTER);
  const std::uint32_t argb = colourText ? colourFromText(*colourText) : kUnparsedColour;
  std::string letter = "?";
  if (!item.empty()) {
    const gunichar first = g_utf8_get_char_validated(item.c_str(), -1);
    if (first != static_cast<gunichar>(-1) && first != static_cast<gunichar>(-2)) {
      char buffer[8] = {};
      g_unichar_to_utf8(g_unichar_toupper(first), buffer);
      letter = buffer;
    }
  }
  tile->signal_draw().connect([tile, argb, letter](const Cairo::RefPtr<Cairo::Context>& cr) {
    const double w = tile->get_allocated_width(), h = tile->get_allocated_height();
    const double r = 8;
    cr->begin_new_sub_path();
    cr->arc(w - r, r, r, -M_PI / 2, 0);
    cr->arc(w - r, h - r, r, 0, M_PI / 2);
    cr->arc(r, h - r, r, M_PI / 2, M_PI);
    cr->arc(r, r, r, M_PI, 3 * M_PI / 2);
    cr->close_path();
    cr->set_source_rgba(((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0, 0.9);
    cr->fill();
    auto layout = tile->create_pango_layout(letter);
    Pango::FontDescription font;
    font.set_weight(Pango::WEIGHT_BOLD);
    font.set_absolute_size(16 * PANGO_SCALE);
    layout->set_font_description(font);
    int tw = 0, th = 0;
    layout->get_pixel_size(tw, th);
    cr->set_source_rgb(1, 1, 1);
    cr->move_to((w - tw) / 2, (h - th) / 2);
    layout->show_in_cairo_context(cr);
    return true;
  });
  return tile;
}

std::vector<DotEntry> dotEntries(const std::vector<models::Category>& categories) {
  std::vector<DotEntry> entries;
  for (const auto& c : categories) entries.push_back({c.displayName, c.colorHex});
  return entries;
}

std::optional<int> indexByName(const std::vector<models::Category>& categories, const std::string& name) {
  for (std::size_t i = 0; i < categories.size(); ++i)
    if (categories[i].displayName == name) return static_cast<int>(i);
  return std::nullopt;
}

const char* className(CategoryClassification c) {
  switch (c) {
    case CategoryClassification::focus: return "focus";
    case CategoryClassification::work: return "work";
    case CategoryClassification::neutral: return "neutral";
    case CategoryClassification::distraction: return "distraction";
  }
  return "";
}

}  // namespace

CategoriesView::CategoriesView(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), _container(container), _writes(writesThrough(container)) {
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

  _pages->add(*_buildItemPage(_apps), "apps", t().categories.tab_classifications);
  _pages->add(*_buildItemPage(_websites), "websites", t().categories.tab_websites);
  _pages->add(*_buildClassesPage(), "categories", t().categories.tab_categories);
  _pages->add(*_buildRulesPage(), "rules", t().categories.tab_rules);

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
  _closeOverrideDialog();
  if (auto tour = _tour.lock()) tour->abandon();
}

void CategoriesView::showTab(const std::string& name) { _pages->set_visible_child(name); }

std::vector<models::Category> CategoriesView::_categories() const {
  const auto value = _container.read(categoriesProvider);
  return value.hasValue() ? value.requireValue() : std::vector<models::Category>();
}

void CategoriesView::_rebuildSoon() {
  if (_pending.connected()) return;
  _pending = Glib::signal_idle().connect([this] {
    _rebuild();
    return false;
  });
}

void CategoriesView::_rebuild() {
  _pending.disconnect();
  _fillItems(_apps);
  _fillItems(_websites);
  _fillClasses();
  _fillRules();
}

// ---- Apps and Websites ----

Gtk::Widget* CategoriesView::_buildItemPage(ItemPage& page) {
  const bool apps = page.field == RuleField::appName;
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  content->set_name(apps ? "apps-tab-content" : "websites-tab-content");
  content->set_margin_top(12);
  page.search = Gtk::make_managed<Gtk::Entry>();
  page.search->set_name(apps ? "apps-search-field" : "websites-search-field");
  page.search->set_placeholder_text(apps ? t().categories.search_hint : t().categories.search_websites_hint);
  page.search->set_icon_from_icon_name("system-search-symbolic");
  ItemPage* self = &page;
  page.search->signal_changed().connect([this, self] {
    self->query = searchQuery(self->search->get_text().raw());
    _fillItems(*self);
  });
  content->pack_start(*page.search, Gtk::PACK_SHRINK);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  page.list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  page.list->set_name(apps ? "apps-list" : "websites-list");
  scroller->add(*page.list);
  content->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  page.stack = loadingStack(*content, page.error);
  return page.stack;
}

void CategoriesView::_fillItems(ItemPage& page) {
  const bool apps = page.field == RuleField::appName;
  const auto items = _container.read(apps ? uniqueAppsProvider : uniqueDomainsProvider);
  const auto categories = _container.read(categoriesProvider);
  const auto rules = _container.read(trackingRulesProvider);
  const PageLoadState state = pageLoadState({pageList(items, apps ? "Error loading apps: " : "Error loading websites: "),
                                             pageList(categories, "Error loading categories: "),
                                             pageList(rules, "Error loading rules: ")});
  if (!showLoadState(*page.stack, *page.error, state)) return;
  destroyChildren(*page.list);
  const auto shown = filterItems(items.requireValue(), page.query);
  if (shown.empty()) {
    auto* empty = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    empty->set_valign(Gtk::ALIGN_CENTER);
    empty->set_vexpand(true);
    empty->set_margin_top(48);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("edit-find-symbolic", Gtk::ICON_SIZE_DIALOG);
    icon->set_opacity(0.5);
    empty->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* text = Gtk::make_managed<Gtk::Label>(apps ? t().categories.no_apps_match : t().categories.no_websites_match);
    text->get_style_context()->add_class("categories-muted");
    empty->pack_start(*text, Gtk::PACK_SHRINK);
    page.list->pack_start(*empty, Gtk::PACK_SHRINK);
  } else {
    for (const auto& item : shown)
      page.list->pack_start(*_itemCard(page, item, categories.requireValue(), rules.requireValue()), Gtk::PACK_SHRINK);
  }
  page.list->show_all();
}

Gtk::Widget* CategoriesView::_itemCard(const ItemPage& page, const std::string& item,
                                       const std::vector<models::Category>& categories,
                                       const std::vector<models::TrackingRule>& rules) {
  const bool apps = page.field == RuleField::appName;
  const std::string prefix = apps ? "app-" : "website-";
  std::shared_ptr<const models::Category> shownCategory;
  if (auto engine = _container.read(trackingServiceProvider)->categorizationEngine())
    shownCategory = apps ? engine->resolve(item, "") : engine->resolveDomain(item);
  std::optional<std::string> userId;
  if (auto user = _container.read(supabaseServiceProvider)->currentUser()) userId = user->id;
  const bool overridden = isSingleCriterionOverridden(page.field, rules, userId, item);

  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  card->set_name(prefix + "card-" + item);
  card->get_style_context()->add_class("card");
  card->get_style_context()->add_class("categories-card");
  card->pack_start(*letterTile(item, shownCategory ? std::optional<std::string>(shownCategory->colorHex) : std::nullopt),
                   Gtk::PACK_SHRINK);

  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  text->set_valign(Gtk::ALIGN_CENTER);
  auto* nameRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  if (!apps) nameRow->pack_start(*globe(shownCategory ? shownCategory->colorHex : ""), Gtk::PACK_SHRINK);
  auto* name = Gtk::make_managed<Gtk::Label>();
  name->set_markup("<b>" + Glib::Markup::escape_text(item) + "</b>");
  name->set_xalign(0);
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  nameRow->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
  text->pack_start(*nameRow, Gtk::PACK_SHRINK);
  auto* detail = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  if (shownCategory) detail->pack_start(*dotAndName(*shownCategory, false), Gtk::PACK_SHRINK);
  auto* badge = Gtk::make_managed<Gtk::Label>(overridden ? t().categories.custom_override : t().categories.system_default);
  badge->set_name(prefix + "badge-" + item);
  badge->get_style_context()->add_class("categories-badge");
  if (overridden) badge->get_style_context()->add_class("categories-badge-override");
  detail->pack_start(*badge, Gtk::PACK_SHRINK);
  text->pack_start(*detail, Gtk::PACK_SHRINK);
  card->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);

  std::optional<int> active;
  if (shownCategory) active = indexByName(categories, shownCategory->displayName);
  const RuleField field = page.field;
  auto* chooser = Gtk::make_managed<DotChooser>(t().categories.map_to, [this, field, item, categories](int index) {
    runScreenAction(remapItem(_writes, field, item, categories[index]), kTag);
  });
  chooser->set_name(prefix + "chooser-" + item);
  chooser->set_valign(Gtk::ALIGN_CENTER);
  chooser->set_size_request(200, -1);
  chooser->setEntries(dotEntries(categories), active);
  card->pack_start(*chooser, Gtk::PACK_SHRINK);

  if (overridden) {
    auto* reset = iconButton("view-refresh-symbolic", t().categories.reset_tooltip, prefix + "reset-" + item);
    reset->signal_clicked().connect([this, field, item] {
      const std::string text = field == RuleField::appName ? t().categories.reset_success({.appName = item})
                                                           : t().categories.reset_website_success({.domain = item});
      runScreenAction(resetItem(_writes, field, item, actionScreenOf(WidgetLiveness(*this)), text), kTag);
    });
    card->pack_start(*reset, Gtk::PACK_SHRINK);
  }
  return card;
}

// ---- Categories ----

Gtk::Widget* CategoriesView::_buildClassesPage() {
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_margin_top(12);
  _classesList = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  _classesList->set_name("categories-tab-content");
  scroller->add(*_classesList);
  _classesStack = loadingStack(*scroller, _classesError);
  return _classesStack;
}

void CategoriesView::_fillClasses() {
  const auto categories = _container.read(categoriesProvider);
  const auto settings = _container.read(userCategorySettingsProvider);
  if (!showLoadState(*_classesStack, *_classesError,
                 pageLoadState({pageList(categories, "Error loading categories: "), pageList(settings, std::nullopt)})))
    return;
  destroyChildren(*_classesList);
  _classesList->pack_start(*wrappedLabel(t().categories.classification_hint, "categories-muted"), Gtk::PACK_SHRINK);
  const std::string segments[] = {t().categories.classification_focus, t().categories.classification_work,
                                  t().categories.classification_neutral, t().categories.classification_distraction};
  const CategoryClassification classes[] = {CategoryClassification::focus, CategoryClassification::work,
                                            CategoryClassification::neutral, CategoryClassification::distraction};
  for (const auto& category : classifiableCategories(categories.requireValue())) {
    const auto setting = settingOf(category, settings.requireValue());
    const std::string id = std::to_string(*category.id);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->set_name("category-classification-" + id);
    row->get_style_context()->add_class("card");
    row->get_style_context()->add_class("categories-card");
    row->pack_start(*dotAndName(category, true, false, false), Gtk::PACK_EXPAND_WIDGET);
    if (setting) {
      auto* reset = iconButton("view-refresh-symbolic", t().categories.classification_reset_tooltip, "category-reset-" + id);
      reset->signal_clicked().connect([this, setting] { runScreenAction(resetClass(_writes, *setting), kTag); });
      row->pack_start(*reset, Gtk::PACK_SHRINK);
    }
    auto* segmented = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    segmented->get_style_context()->add_class("linked");
    const CategoryClassification current = classificationShown(category, setting);
    Gtk::RadioButton::Group group;
    for (int i = 0; i < 4; ++i) {
      const bool selected = classes[i] == current;
      auto* segment = Gtk::make_managed<Gtk::RadioButton>(group, (selected ? "\u2713 " : "") + segments[i]);
      segment->set_mode(false);
      segment->set_name("category-class-" + id + "-" + className(classes[i]));
      segment->set_active(selected);
      const CategoryClassification chosen = classes[i];
      segment->signal_toggled().connect([this, segment, category, setting, chosen] {
        if (!segment->get_active()) return;
        runScreenAction(chooseClass(_writes, category, setting, chosen, DateTime::now()), kTag);
      });
      segmented->pack_start(*segment, Gtk::PACK_SHRINK);
    }
    segmented->set_valign(Gtk::ALIGN_CENTER);
    row->pack_start(*segmented, Gtk::PACK_SHRINK);
    _classesList->pack_start(*row, Gtk::PACK_SHRINK);
  }
  _classesList->show_all();
}

// ---- Advanced Rules ----

Gtk::Widget* CategoriesView::_buildRulesPage() {
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 24);
  content->set_name("rules-tab-content");
  content->set_margin_top(12);
  content->set_homogeneous(false);

  const RuleFormSpec spec{
      .heading = t().categories.add_rule,
      .app = {t().categories.app_name_label, "rule-form-app-field", "view-app-grid-symbolic"},
      .domain = {t().categories.url_domain_label, "rule-form-domain-field", "web-browser-symbolic"},
      .regex = {t().categories.window_regex_label, "rule-form-regex-field", "text-x-generic-symbolic"},
      .targetCaption = t().categories.target_category,
      .targetName = "rule-form-category",
      .targetRequired = t().categories.category_required,
      .targetErrorName = "rule-form-category-error",
      .createText = t().categories.create_rule_btn,
      .createName = "rule-form-create",
  };
  _form = Gtk::make_managed<RuleForm>(
      spec,
      [this](int index) {
        const auto categories = _categories();
        if (index < static_cast<int>(categories.size())) _formTarget = categories[index];
      },
      [this] { _submitRuleForm(); });
  auto* formScroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  formScroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  formScroller->add(*_form);

  auto* listScroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  listScroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  _rulesList = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  listScroller->add(*_rulesList);

  // Four tenths for the form, six for the lists.
  content->pack_start(*formScroller, Gtk::PACK_EXPAND_WIDGET);
  content->pack_start(*listScroller, Gtk::PACK_EXPAND_WIDGET);
  content->signal_size_allocate().connect([formScroller](Gtk::Allocation& allocation) {
    const int want = allocation.get_width() * 4 / 10;
    if (formScroller->get_allocated_width() != want) formScroller->set_size_request(want, -1);
  });
  formScroller->set_hexpand(false);
  listScroller->set_hexpand(true);
  _rulesStack = loadingStack(*content, _rulesError);
  return _rulesStack;
}

void CategoriesView::_fillRules() {
  const auto rules = _container.read(trackingRulesProvider);
  const auto categories = _container.read(categoriesProvider);
  if (!showLoadState(*_rulesStack, *_rulesError,
                 pageLoadState({pageList(rules, "Error loading rules: "), pageList(categories, "Error loading categories: ")})))
    return;
  const auto& allCategories = categories.requireValue();
  std::optional<int> chosen;
  if (_formTarget)
    for (std::size_t i = 0; i < allCategories.size(); ++i)
      if (allCategories[i].id == _formTarget->id) chosen = static_cast<int>(i);
  _form->setTargets(dotEntries(allCategories), chosen);

  std::optional<std::string> userId;
  if (auto user = _container.read(supabaseServiceProvider)->currentUser()) userId = user->id;
  const auto mine = userRulesByPriority(rules.requireValue(), userId);
  const auto builtIn = builtInRulesByPriority(rules.requireValue());
  destroyChildren(*_rulesList);
  auto section = [this](const std::string& title) {
    auto* l = wrappedLabel(Glib::ustring(title).uppercase(), "categories-section");
    l->set_margin_top(8);
    _rulesList->pack_start(*l, Gtk::PACK_SHRINK);
  };
  section(t().categories.custom_overrides_section({.count = static_cast<int>(mine.size())}));
  if (mine.empty()) _rulesList->pack_start(*wrappedLabel(t().categories.no_custom_overrides, "categories-muted"), Gtk::PACK_SHRINK);
  for (const auto& rule : mine) _rulesList->pack_start(*_ruleRow(rule, false, false), Gtk::PACK_SHRINK);
  auto* gap = Gtk::make_managed<Gtk::Box>();
  gap->set_size_request(-1, 16);
  _rulesList->pack_start(*gap, Gtk::PACK_SHRINK);
  section(t().categories.system_taxonomy_section({.count = static_cast<int>(builtIn.size())}));
  if (builtIn.empty()) _rulesList->pack_start(*wrappedLabel(t().categories.no_system_taxonomy, "categories-muted"), Gtk::PACK_SHRINK);
  for (const auto& rule : builtIn)
    _rulesList->pack_start(*_ruleRow(rule, true, isOverriddenBuiltIn(rule, mine)), Gtk::PACK_SHRINK);
  _rulesList->show_all();
}

Gtk::Widget* CategoriesView::_ruleRow(const models::TrackingRule& rule, bool builtIn, bool overridden) {
  const std::string id = rule.id.value_or("");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_name("tracking-rule-" + id);
  row->get_style_context()->add_class("card");
  row->get_style_context()->add_class("categories-card");
  auto* priority = Gtk::make_managed<Gtk::Label>("P" + std::to_string(rulePriority(rule)));
  priority->get_style_context()->add_class("categories-priority");
  priority->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*priority, Gtk::PACK_SHRINK);

  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* nameRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  if (rule.category) nameRow->pack_start(*dotAndName(*rule.category, true, overridden), Gtk::PACK_SHRINK);
  if (overridden) {
    auto* tag = Gtk::make_managed<Gtk::Label>(t().categories.overridden);
    tag->get_style_context()->add_class("categories-overridden-tag");
    nameRow->pack_start(*tag, Gtk::PACK_SHRINK);
  }
  text->pack_start(*nameRow, Gtk::PACK_SHRINK);
  auto* chips = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto chip = [chips](const std::string& value) {
    auto* c = Gtk::make_managed<Gtk::Label>(value);
    c->get_style_context()->add_class("categories-chip");
    c->set_ellipsize(Pango::ELLIPSIZE_END);
    chips->pack_start(*c, Gtk::PACK_SHRINK);
  };
  if (rule.appName && !rule.appName->empty()) chip(t().categories.app_criteria({.name = *rule.appName}));
  if (rule.urlDomain && !rule.urlDomain->empty()) chip(t().categories.domain_criteria({.domain = *rule.urlDomain}));
  if (rule.windowTitleRegex && !rule.windowTitleRegex->empty())
    chip(t().categories.regex_criteria({.regex = *rule.windowTitleRegex}));
  text->pack_start(*chips, Gtk::PACK_SHRINK);
  row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);

  if (!builtIn) {
    auto* remove = iconButton("user-trash-symbolic", t().categories.delete_tooltip, "tracking-rule-delete-" + id);
    remove->get_style_context()->add_class("destructive-action");
    remove->signal_clicked().connect([this, rule] {
      runScreenAction(deleteUserRule(_writes, rule, actionScreenOf(WidgetLiveness(*this)), t().categories.rule_deleted), kTag);
    });
    row->pack_start(*remove, Gtk::PACK_SHRINK);
  } else if (!overridden) {
    auto* override = iconButton("document-edit-symbolic", t().categories.override_tooltip, "tracking-rule-override-" + id);
    override->signal_clicked().connect([this, rule] { openOverrideDialog(rule); });
    row->pack_start(*override, Gtk::PACK_SHRINK);
  }
  if (overridden) row->set_opacity(0.45);
  return row;
}

void CategoriesView::_submitRuleForm() {
  if (!_formTarget) {
    _form->showTargetRequired();
    return;
  }
  const RuleFormCriteria criteria = _form->criteria();
  RuleFormInput input{trimmedText(criteria.app), trimmedText(criteria.domain), trimmedText(criteria.regex), *_formTarget};
  std::weak_ptr<bool> alive = _alive;
  auto reset = [this, alive] {
    if (!alive.lock()) return;
    _form->clear();
    _formTarget.reset();
  };
  runScreenAction(createRuleFromForm(_writes, std::move(input), actionScreenOf(WidgetLiveness(*this)), std::move(reset),
                                     {t().categories.criteria_error, t().categories.rule_success}),
                  kTag);
}

void CategoriesView::openOverrideDialog(const models::TrackingRule& builtIn) {
  _closeOverrideDialog();
  _overrideDialog = modalDialog(*this, "override-dialog", t().categories.override_title,
                                [alive = std::weak_ptr<bool>(_alive), this] {
                                  if (alive.lock()) _closeOverrideDialog();
                                });
  Gtk::Window& dialog = *_overrideDialog;

  Gtk::Box* card = nullptr;
  Gtk::Box* frame = paddedCard("dialog-card", 24, card);
  frame->set_size_request(420, -1);
  auto* title = Gtk::make_managed<Gtk::Label>();
  title->set_markup("<big><b>" + Glib::Markup::escape_text(t().categories.override_title) + "</b></big>");
  title->set_xalign(0);
  card->pack_start(*title, Gtk::PACK_SHRINK);
  card->pack_start(*wrappedLabel(t().categories.override_subtitle, "categories-muted"), Gtk::PACK_SHRINK);
  auto line = [card](const std::string& text) {
    auto* l = Gtk::make_managed<Gtk::Label>();
    l->set_markup("<b>" + Glib::Markup::escape_text(text) + "</b>");
    l->set_xalign(0);
    card->pack_start(*l, Gtk::PACK_SHRINK);
  };
  if (builtIn.appName) line("\u2022 App: " + *builtIn.appName);
  if (builtIn.urlDomain) line("\u2022 Domain: " + *builtIn.urlDomain);
  if (builtIn.windowTitleRegex) line("\u2022 Regex: " + *builtIn.windowTitleRegex);

  const auto categories = _categories();
  auto choice = std::make_shared<std::optional<models::Category>>();
  std::optional<int> start;
  if (builtIn.category) start = indexByName(categories, builtIn.category->displayName);
  if (start) *choice = categories[*start];
  card->pack_start(*wrappedLabel(t().categories.override_new_category, "categories-muted"), Gtk::PACK_SHRINK);
  auto* chooser = Gtk::make_managed<DotChooser>(t().categories.override_new_category,
                                                [choice, categories](int index) { *choice = categories[index]; });
  chooser->set_name("override-category");
  chooser->setEntries(dotEntries(categories), start);
  card->pack_start(*chooser, Gtk::PACK_SHRINK);

  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  actions->set_halign(Gtk::ALIGN_END);
  actions->set_margin_top(12);
  auto* cancel = Gtk::make_managed<Gtk::Button>(t().categories.cancel);
  cancel->set_name("override-cancel");
  cancel->get_style_context()->add_class("text");
  cancel->signal_clicked().connect([this] { _closeOverrideDialog(); });
  auto* save = Gtk::make_managed<Gtk::Button>(t().categories.override_save);
  save->set_name("override-save");
  save->get_style_context()->add_class("filled");
  save->signal_clicked().connect([this, builtIn, choice] {
    if (!*choice || !_overrideDialog) return;
    WidgetLiveness dialogLiveness(*_overrideDialog);
    WidgetLiveness screen(*this);
    ActionScreen hooks = actionScreenOf(screen);
    // The dialog is "shown" while it exists; its toast goes to the screen.
    hooks.shown = [dialogLiveness, screen] { return dialogLiveness.widget() != nullptr && screen.mounted(); };
    std::weak_ptr<bool> alive = _alive;
    auto close = [this, alive] {
      if (alive.lock()) _closeOverrideDialog();
    };
    runScreenAction(saveOverride(_writes, builtIn, **choice, std::move(hooks), std::move(close),
                                 t().categories.override_success),
                    kTag);
  });
  actions->pack_start(*cancel, Gtk::PACK_SHRINK);
  actions->pack_start(*save, Gtk::PACK_SHRINK);
  card->pack_start(*actions, Gtk::PACK_SHRINK);
  dialog.add(*frame);
  dialog.show_all();
}

void CategoriesView::_closeOverrideDialog() { closeDialogLater(_overrideDialog); }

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
                                    "categories_search_bar", dark, *_apps.search, "Find any app instantly"));
  targets.push_back(buildTourTarget(CalloutSide::top,
                                    "Every app Tovra has seen gets an auto-detected category \u2014 pick a different one "
                                    "from the dropdown to override it.",
                                    "categories_apps_list", dark, *_apps.list, "Classify with one click"));
  ProviderContainer* container = &_container;
  auto complete = [container] { spawn(container->read(categoriesTourCompletedProvider.notifier()).completeTour(), kTag); };
  _tour = showCompletingCoachMarkTour(*host, complete, std::move(targets));
}

}  // namespace tovra
