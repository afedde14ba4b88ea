// The Advanced Rules page: the rule form on four tenths, then the user's rules and the built-in rules
// with their overrides; a built-in rule is overridden from its dialog.
#include <utility>

#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/components/editor_parts.h"
#include "app/components/rule_form.h"
#include "app/components/widget_liveness.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/core_providers.h"
#include "app/providers/data_providers.h"
#include "app/services/auth/supabase_service.h"
#include "app/services/categories/rule_lists.h"
#include "app/views/categories_pages.h"

namespace tovra {

CategoriesRulesPage::CategoriesRulesPage(ProviderContainer& container, std::shared_ptr<ClassificationWrites> writes)
    : CategoriesPage(container, std::move(writes)) {
  const auto& text = t().categories;
  const RuleFormLabels labels{text.add_rule,
                          {text.app_name_label, "rule-form-app-field", "view-app-grid-symbolic"},
                          {text.url_domain_label, "rule-form-domain-field", "web-browser-symbolic"},
                          {text.window_regex_label, "rule-form-regex-field", "text-x-generic-symbolic"},
                          {text.target_category, "rule-form-category", text.category_required, "rule-form-category-error"},
                          {text.create_rule_btn, "rule-form-create"}};
  auto chosen = [this](int index) {
    const auto categories = _categories();
    if (index < static_cast<int>(categories.size())) _formTarget = categories[index];
  };
  _form = Gtk::make_managed<RuleForm>(labels, chosen, [this] { _submitRuleForm(); });
  _list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  Gtk::Box* content = ruleFormRow(*_form, *_list, RuleFormWidth::atLeastFourTenths);
  content->set_name("rules-tab-content");
  content->set_margin_top(12);
  setContent(*content);
}

CategoriesRulesPage::~CategoriesRulesPage() { _closeOverrideDialog(); }

std::vector<models::Category> CategoriesRulesPage::_categories() const {
  const auto value = _container.read(categoriesProvider);
  return value.hasValue() ? value.requireValue() : std::vector<models::Category>();
}

void CategoriesRulesPage::fill() {
  const auto rules = _container.read(trackingRulesProvider);
  const auto categories = _container.read(categoriesProvider);
  if (!showState(pageLoadState({pageList(rules, "Error loading rules: "), pageList(categories, "Error loading categories: ")})))
    return;
  const auto& allCategories = categories.requireValue();
  std::optional<int> chosen;
  if (_formTarget)
    for (std::size_t i = 0; i < allCategories.size(); ++i)
      if (allCategories[i].id == _formTarget->id) chosen = static_cast<int>(i);
  _form->setTargets(categoryDotEntries(allCategories), chosen);

  std::optional<std::string> userId;
  if (auto user = _container.read(supabaseServiceProvider)->currentUser()) userId = user->id;
  const auto mine = userRulesByPriority(rules.requireValue(), userId);
  const auto builtIn = builtInRulesByPriority(rules.requireValue());
  destroyChildren(*_list);
  auto section = [this](const std::string& title) {
    auto* l = wrappedLabel(Glib::ustring(title).uppercase(), "categories-section");
    l->set_margin_top(8);
    _list->pack_start(*l, Gtk::PACK_SHRINK);
  };
  section(t().categories.custom_overrides_section({.count = static_cast<int>(mine.size())}));
  if (mine.empty()) _list->pack_start(*wrappedLabel(t().categories.no_custom_overrides, "categories-muted"), Gtk::PACK_SHRINK);
  for (const auto& rule : mine) _list->pack_start(*_ruleRow(rule, false, false), Gtk::PACK_SHRINK);
  auto* gap = Gtk::make_managed<Gtk::Box>();
  gap->set_size_request(-1, 16);
  _list->pack_start(*gap, Gtk::PACK_SHRINK);
  section(t().categories.system_taxonomy_section({.count = static_cast<int>(builtIn.size())}));
  if (builtIn.empty()) _list->pack_start(*wrappedLabel(t().categories.no_system_taxonomy, "categories-muted"), Gtk::PACK_SHRINK);
  for (const auto& rule : builtIn)
    _list->pack_start(*_ruleRow(rule, true, isOverriddenBuiltIn(rule, mine)), Gtk::PACK_SHRINK);
  _list->show_all();
}

Gtk::Widget* CategoriesRulesPage::_ruleRow(const models::TrackingRule& rule, bool builtIn, bool overridden) {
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
  if (rule.category) nameRow->pack_start(*categoryDotAndName(*rule.category, true, overridden), Gtk::PACK_SHRINK);
  if (overridden) {
    auto* tag = Gtk::make_managed<Gtk::Label>(t().categories.overridden);
    tag->get_style_context()->add_class("categories-overridden-tag");
    nameRow->pack_start(*tag, Gtk::PACK_SHRINK);
  }
  text->pack_start(*nameRow, Gtk::PACK_SHRINK);
  text->pack_start(*criteriaChips(wordedCriteria(rule, t().categories), "categories-chip", true), Gtk::PACK_SHRINK);
  row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);

  if (!builtIn) {
    auto* remove = iconButton("user-trash-symbolic", t().categories.delete_tooltip, "tracking-rule-delete-" + id);
    remove->get_style_context()->add_class("destructive-action");
    remove->signal_clicked().connect([this, rule] {
      runScreenAction(deleteUserRule(_writes, rule, screen(), t().categories.rule_deleted), kCategoriesTag);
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

void CategoriesRulesPage::_submitRuleForm() {
  if (!_formTarget) {
    _form->showTargetRequired();
    return;
  }
  const RuleFormCriteria criteria = _form->criteria();
  RuleFormInput input{trimmedText(criteria.app), trimmedText(criteria.domain), trimmedText(criteria.regex), *_formTarget};
  std::weak_ptr<bool> live = alive();
  auto reset = [this, live] {
    if (!live.lock()) return;
    _form->clear();
    _formTarget.reset();
  };
  runScreenAction(createRuleFromForm(_writes, std::move(input), screen(), std::move(reset),
                                     {t().categories.criteria_error, t().categories.rule_success}),
                  kCategoriesTag);
}

void CategoriesRulesPage::openOverrideDialog(const models::TrackingRule& builtIn) {
  _closeOverrideDialog();
  _overrideDialog = modalDialog(*this, "override-dialog", t().categories.override_title,
                                [live = std::weak_ptr<bool>(alive()), this] {
                                  if (live.lock()) _closeOverrideDialog();
                                });
  Gtk::Window& dialog = *_overrideDialog;

  Gtk::Box* card = nullptr;
  Gtk::Box* frame = titledDialogCard(t().categories.override_title, card);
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
  if (builtIn.category) start = categoryIndexByName(categories, builtIn.category->displayName);
  if (start) *choice = categories[*start];
  card->pack_start(*wrappedLabel(t().categories.override_new_category, "categories-muted"), Gtk::PACK_SHRINK);
  auto* chooser = Gtk::make_managed<DotChooser>(t().categories.override_new_category,
                                                [choice, categories](int index) { *choice = categories[index]; });
  chooser->set_name("override-category");
  chooser->setEntries(categoryDotEntries(categories), start);
  card->pack_start(*chooser, Gtk::PACK_SHRINK);

  auto [cancel, save] =
      dialogButtons(*card, t().categories.cancel, "override-cancel", t().categories.override_save, "override-save");
  cancel->signal_clicked().connect([this] { _closeOverrideDialog(); });
  save->signal_clicked().connect([this, builtIn, choice] {
    if (!*choice || !_overrideDialog) return;
    WidgetLiveness dialogLiveness(*_overrideDialog);
    WidgetLiveness screen(*this);
    ActionScreen hooks = actionScreenOf(screen);
    // The dialog is "shown" while it exists; its toast goes to the screen.
    hooks.shown = [dialogLiveness, screen] { return dialogLiveness.widget() != nullptr && screen.mounted(); };
    std::weak_ptr<bool> live = alive();
    auto close = [this, live] {
      if (live.lock()) _closeOverrideDialog();
    };
    runScreenAction(saveOverride(_writes, builtIn, **choice, std::move(hooks), std::move(close),
                                 t().categories.override_success),
                    kCategoriesTag);
  });
  dialog.add(*frame);
  dialog.show_all();
}

void CategoriesRulesPage::_closeOverrideDialog() { closeDialogLater(_overrideDialog); }

}  // namespace tovra
