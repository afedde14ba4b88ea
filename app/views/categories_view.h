// CategoriesView: where the user teaches the classifier. Four pages — Apps and Websites (one-click
// remaps of what the tracker has seen), Categories (what each category counts as) and Advanced Rules
// (the rule form, the user's rules and the built-in rules with their overrides). Every list reloads on
// the app-wide refresh; every change runs as one action of app/providers/categories_actions.h. The
// first visit starts a tour.
//
// Widget names: "categories-view", "categories-header", "categories-tab-bar", "apps-tab-content",
// "apps-search-field", "apps-list", "websites-tab-content", "websites-search-field", per item
// "app-card-<name>" / "website-card-<domain>" with "…-chooser-…" and "…-reset-…" ("app-chooser-Code",
// "app-reset-Code", "website-chooser-github.com"), the badge "app-badge-<name>" / "website-badge-<domain>";
// "categories-tab-content", "category-classification-<id>", "category-reset-<id>",
// "category-class-<id>-<focus|work|neutral|distraction>"; "rules-tab-content", "rule-form-app-field",
// "rule-form-domain-field", "rule-form-regex-field", "rule-form-category", "rule-form-category-error",
// "rule-form-create", per rule "tracking-rule-<id>", "tracking-rule-delete-<id>",
// "tracking-rule-override-<id>"; the override dialog "override-dialog", "override-category",
// "override-cancel", "override-save".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <sigc++/connection.h>

#include "app/models/category.h"
#include "app/models/tracking_rule.h"
#include "app/platform/state/provider_container.h"
#include "app/services/categories/quick_classify_rules.h"

namespace Gtk {
class Entry;
class Label;
class Stack;
class Window;
}  // namespace Gtk

namespace tovra {

class ClassificationWrites;
class CoachMarkOverlay;
class RuleForm;

class CategoriesView : public Gtk::Box {
 public:
  // The container must outlive the view.
  explicit CategoriesView(ProviderContainer& container);
  ~CategoriesView() override;

  std::shared_ptr<CoachMarkOverlay> tour() const { return _tour.lock(); }
  // The override dialog on show, if any.
  Gtk::Window* overrideDialog() const { return _overrideDialog.get(); }
  void showTab(const std::string& name);  // "apps", "websites", "categories", "rules"
  void openOverrideDialog(const models::TrackingRule& builtIn);

 private:
  struct ItemPage {
    RuleField field;
    Gtk::Stack* stack = nullptr;
    Gtk::Label* error = nullptr;
    Gtk::Entry* search = nullptr;
    Gtk::Box* list = nullptr;
    std::string query;
  };

  Gtk::Widget* _buildItemPage(ItemPage& page);
  Gtk::Widget* _buildClassesPage();
  Gtk::Widget* _buildRulesPage();
  void _rebuildSoon();
  void _rebuild();
  void _fillItems(ItemPage& page);
  void _fillClasses();
  void _fillRules();
  Gtk::Widget* _itemCard(const ItemPage& page, const std::string& item, const std::vector<models::Category>& categories,
                         const std::vector<models::TrackingRule>& rules);
  Gtk::Widget* _ruleRow(const models::TrackingRule& rule, bool builtIn, bool overridden);
  void _submitRuleForm();
  void _closeOverrideDialog();
  void _showTourIfDue();
  std::vector<models::Category> _categories() const;

  ProviderContainer& _container;
  std::shared_ptr<ClassificationWrites> _writes;
  std::vector<ProviderSubscription> _subscriptions;
  sigc::connection _pending;
  sigc::connection _firstDraw;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

  Gtk::Widget* _header = nullptr;
  Gtk::Widget* _tabBar = nullptr;
  Gtk::Stack* _pages = nullptr;
  ItemPage _apps{RuleField::appName};
  ItemPage _websites{RuleField::urlDomain};
  Gtk::Stack* _classesStack = nullptr;
  Gtk::Label* _classesError = nullptr;
  Gtk::Box* _classesList = nullptr;
  Gtk::Stack* _rulesStack = nullptr;
  Gtk::Label* _rulesError = nullptr;
  Gtk::Box* _rulesList = nullptr;
  RuleForm* _form = nullptr;
  std::optional<models::Category> _formTarget;  // the chosen target category

  std::unique_ptr<Gtk::Window> _overrideDialog;
  std::weak_ptr<CoachMarkOverlay> _tour;
};

}  // namespace tovra
