// The pages of the categories screen, each a CategoriesPage: Apps and Websites (one class, by the field
// an item is remapped by), Categories (what each category counts as) and Advanced Rules (the rule form,
// the user's rules, the built-in rules with their overrides).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/models/category.h"
#include "app/models/tracking_rule.h"
#include "app/services/categories/quick_classify_rules.h"
#include "app/views/categories_page.h"

namespace Gtk {
class Box;
class Entry;
class Window;
}  // namespace Gtk

namespace tovra {

class RuleForm;

class CategoriesItemPage final : public CategoriesPage {
 public:
  CategoriesItemPage(ProviderContainer& container, std::shared_ptr<ClassificationWrites> writes, RuleField field);
  void fill() override;

  Gtk::Entry& search() const { return *_search; }
  Gtk::Box& list() const { return *_list; }

 private:
  Gtk::Widget* _card(const std::string& item, const std::vector<models::Category>& categories,
                     const std::vector<models::TrackingRule>& rules);

  RuleField _field;
  Gtk::Entry* _search = nullptr;
  Gtk::Box* _list = nullptr;
  std::string _query;
};

class CategoriesClassesPage final : public CategoriesPage {
 public:
  CategoriesClassesPage(ProviderContainer& container, std::shared_ptr<ClassificationWrites> writes);
  void fill() override;

 private:

  Gtk::Box* _list = nullptr;
};

class CategoriesRulesPage final : public CategoriesPage {
 public:
  CategoriesRulesPage(ProviderContainer& container, std::shared_ptr<ClassificationWrites> writes);
  ~CategoriesRulesPage() override;
  void fill() override;

  // The override dialog on show, if any.
  Gtk::Window* overrideDialog() const { return _overrideDialog.get(); }
  void openOverrideDialog(const models::TrackingRule& builtIn);

 private:
  Gtk::Widget* _ruleRow(const models::TrackingRule& rule, bool builtIn, bool overridden);
  void _submitRuleForm();
  void _closeOverrideDialog();
  std::vector<models::Category> _categories() const;

  Gtk::Box* _list = nullptr;
  RuleForm* _form = nullptr;
  std::optional<models::Category> _formTarget;  // the chosen target category
  std::unique_ptr<Gtk::Window> _overrideDialog;
};

}  // namespace tovra
