// ProjectsView: the user's projects and the rules that assign tracked sessions to them. Two tabs: the
// project cards (new, edit, archive or restore, delete) with the project dialog, and the assignment
// rules with their form. Every change runs as one action of app/providers/projects_actions.h.
//
// Widget names: "projects-view", "projects-tab-bar", "projects-tab-content", "add-project-button", per
// project "project-card-", "project-edit-", "project-archive-", "project-delete-" + id; the dialog
// "project-dialog", "project-name-field", "project-name-error", "project-client-field",
// "project-color-<colour text>", "project-billable-switch", "project-cancel-button",
// "project-save-button"; the rules tab "project-rules-tab-content", "rule-app-field", "rule-domain-field",
// "rule-regex-field", "rule-project-dropdown", "rule-project-error", "rule-create-button", per rule
// "project-rule-" and "project-rule-delete-" + id.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <sigc++/connection.h>

#include "app/models/project.h"
#include "app/models/project_assignment_rule.h"
#include "app/platform/state/provider_container.h"

namespace Gtk {
class Label;
class Stack;
class Window;
}  // namespace Gtk

namespace tovra {

class ClassificationWrites;
class RuleForm;

class ProjectsView : public Gtk::Box {
 public:
  // The container must outlive the view.
  explicit ProjectsView(ProviderContainer& container);
  ~ProjectsView() override;

  void showTab(const std::string& name);  // "projects", "rules"
  // Opens the dialog for a new project (none) or for editing one.
  void openProjectDialog(std::optional<models::Project> edited);
  Gtk::Window* projectDialog() const { return _dialog.get(); }

 private:
  void _rebuildSoon();
  void _rebuild();
  void _fillProjects();
  void _fillRules();
  Gtk::Widget* _projectCard(const models::Project& project);
  Gtk::Widget* _ruleRow(const models::ProjectAssignmentRule& rule);
  void _submitRuleForm();
  void _closeDialog();

  ProviderContainer& _container;
  std::shared_ptr<ClassificationWrites> _writes;
  std::vector<ProviderSubscription> _subscriptions;
  sigc::connection _pending;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

  Gtk::Stack* _pages = nullptr;
  Gtk::Stack* _projectsStack = nullptr;
  Gtk::Label* _projectsError = nullptr;
  Gtk::Box* _projectsList = nullptr;
  Gtk::Stack* _rulesStack = nullptr;
  Gtk::Label* _rulesError = nullptr;
  Gtk::Box* _rulesList = nullptr;
  RuleForm* _form = nullptr;
  std::optional<models::Project> _formTarget;
  std::vector<models::Project> _targets;  // the chooser's entries

  std::unique_ptr<Gtk::Window> _dialog;
};

}  // namespace tovra
