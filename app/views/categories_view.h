// CategoriesView: where the user teaches the classifier. Four pages — Apps and Websites (one-click
// remaps of what the tracker has seen), Categories (what each category counts as) and Advanced Rules
// (the rule form, the user's rules and the built-in rules with their overrides), each a page of
// categories_pages.h. Every list reloads on the app-wide refresh; every change runs as one action of
// app/providers/categories_actions.h. The first visit starts a tour.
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
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <sigc++/connection.h>

#include "app/models/tracking_rule.h"
#include "app/platform/state/provider_container.h"

namespace Gtk {
class Stack;
class Window;
}  // namespace Gtk

namespace tovra {

class CategoriesClassesPage;
class CategoriesItemPage;
class CategoriesRulesPage;
class CoachMarkOverlay;

class CategoriesView : public Gtk::Box {
 public:
  // The container must outlive the view.
  explicit CategoriesView(ProviderContainer& container);
  ~CategoriesView() override;

  std::shared_ptr<CoachMarkOverlay> tour() const { return _tour.lock(); }
  // The override dialog on show, if any.
  Gtk::Window* overrideDialog() const;
  void showTab(const std::string& name);  // "apps", "websites", "categories", "rules"
  void openOverrideDialog(const models::TrackingRule& builtIn);

 private:
  void _rebuildSoon();
  void _rebuild();
  void _showTourIfDue();

  ProviderContainer& _container;
  std::vector<ProviderSubscription> _subscriptions;
  sigc::connection _pending;
  sigc::connection _firstDraw;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

  Gtk::Widget* _header = nullptr;
  Gtk::Widget* _tabBar = nullptr;
  Gtk::Stack* _pages = nullptr;
  CategoriesItemPage* _apps = nullptr;
  CategoriesItemPage* _websites = nullptr;
  CategoriesClassesPage* _classes = nullptr;
  CategoriesRulesPage* _rules = nullptr;
  std::weak_ptr<CoachMarkOverlay> _tour;
};

}  // namespace tovra
