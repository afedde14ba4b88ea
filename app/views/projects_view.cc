#include "app/views/projects_view.h"

#include <utility>

#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stack.h>
#include <gtkmm/stackswitcher.h>
#include <gtkmm/switch.h>
#include <gtkmm/window.h>

#include "app/components/component_style.h"
#include "app/components/dot_chooser.h"
#include "app/components/editor_parts.h"
#include "app/components/rule_form.h"
#include "app/components/widget_liveness.h"
#include "app/core/time/date_time.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/classification_writes.h"
#include "app/providers/data_providers.h"
#include "app/providers/projects_actions.h"
#include "app/providers/theme_state_notifier.h"
#include "app/services/categories/project_editing.h"
#include "app/services/categories/rule_lists.h"

namespace tovra {

namespace {

constexpr const char* kTag = "ProjectsView";

constexpr const char* kCss = R"css(
#projects-view { background-color: @tovra_window_bg; }
.projects-title { font-size: 22px; font-weight: bold; }
.projects-muted { color: @tovra_text_muted; }
.projects-section { font-size: 12px; font-weight: bold; color: @tovra_text_muted; letter-spacing: 1px; }
.projects-card { padding: 10px 14px; }
.projects-badge { font-size: 11px; padding: 1px 8px; border-radius: 8px; border: 1px solid @tovra_divider;
                  color: @tovra_text_muted; }
.projects-badge-billable { color: @tovra_primary; border-color: @tovra_primary; }
.projects-chip { font-size: 11px; padding: 1px 8px; border-radius: 8px; background-color: alpha(@tovra_text, 0.07); }
.projects-error { color: @tovra_error; font-size: 12px; }
.project-swatch { min-width: 28px; min-height: 28px; padding: 0; border-radius: 50%; border: 3px solid transparent; }
.project-swatch-selected { border-color: @tovra_text; }
#project-dialog .dialog-card { border: 1px solid @tovra_divider; border-radius: 0; }
)css";

Gtk::Label* dot(const std::string& colourText) {
  auto* l = Gtk::make_managed<Gtk::Label>();
  l->set_markup("<span foreground=\"" + markupColour(colourText) + "\" size=\"large\">\u25CF</span>");
  l->set_valign(Gtk::ALIGN_CENTER);
  return l;
}

Gtk::Label* bold(const std::string& text) {
  auto* l = Gtk::make_managed<Gtk::Label>();
  l->set_markup("<b>" + Glib::Markup::escape_text(text) + "</b>");
  l->set_xalign(0);
  l->set_ellipsize(Pango::ELLIPSIZE_END);
  return l;
}

Gtk::Label* badge(const std::string& text, const char* extra = nullptr) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->get_style_context()->add_class("projects-badge");
  if (extra) l->get_style_context()->add_class(extra);
  l->set_valign(Gtk::ALIGN_CENTER);
  return l;
}

}  // namespace

ProjectsView::ProjectsView(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), _container(container), _writes(writesThrough(container)) {
  installComponentStyle("projects-view", kCss);
  set_name("projects-view");
  set_border_width(24);

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  header->pack_start(*wrappedLabel(t().projects.title, "projects-title"), Gtk::PACK_SHRINK);
  header->pack_start(*wrappedLabel(t().projects.subtitle, "projects-muted"), Gtk::PACK_SHRINK);
  pack_start(*header, Gtk::PACK_SHRINK);

  _pages = Gtk::make_managed<Gtk::Stack>();
  auto* switcher = Gtk::make_managed<Gtk::StackSwitcher>();
  switcher->set_stack(*_pages);
  switcher->set_name("projects-tab-bar");
  switcher->set_halign(Gtk::ALIGN_START);
  pack_start(*switcher, Gtk::PACK_SHRINK);
  pack_start(*_pages, Gtk::PACK_EXPAND_WIDGET);

  // Projects tab.
  auto* projectsContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  projectsContent->set_name("projects-tab-content");
  projectsContent->set_margin_top(12);
  auto* add = Gtk::make_managed<Gtk::Button>();
  add->set_name("add-project-button");
  auto* addBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* addIcon = Gtk::make_managed<Gtk::Image>();
  addIcon->set_from_icon_name("list-add-symbolic", Gtk::ICON_SIZE_BUTTON);
  addBox->pack_start(*addIcon, Gtk::PACK_SHRINK);
  addBox->pack_start(*Gtk::make_managed<Gtk::Label>(t().projects.add_project), Gtk::PACK_SHRINK);
  add->add(*addBox);
  add->get_style_context()->add_class("filled");
  add->set_halign(Gtk::ALIGN_END);
  add->signal_clicked().connect([this] { openProjectDialog(std::nullopt); });
  projectsContent->pack_start(*add, Gtk::PACK_SHRINK);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  _projectsList = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  scroller->add(*_projectsList);
  projectsContent->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  _projectsStack = loadingStack(*projectsContent, _projectsError);
  _pages->add(*_projectsStack, "projects", t().projects.tab_projects);

  // Assignment rules tab: the form on two fifths, the list on three.
  const auto& text = t().projects;
  const RuleFormLabels labels{text.add_rule,
                          {text.app_name_label, "rule-app-field"},
                          {text.url_domain_label, "rule-domain-field"},
                          {text.window_regex_label, "rule-regex-field"},
                          {text.target_project, "rule-project-dropdown", text.project_required, "rule-project-error"},
                          {text.create_rule_btn, "rule-create-button"}};
  _form = Gtk::make_managed<RuleForm>(
      labels,
      [this](int index) {
        if (index < static_cast<int>(_targets.size())) _formTarget = _targets[index];
      },
      [this] { _submitRuleForm(); });
  _rulesList = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  Gtk::Box* rulesContent = ruleFormRow(*_form, *_rulesList, RuleFormWidth::fourTenths);
  rulesContent->set_name("project-rules-tab-content");
  rulesContent->set_margin_top(12);
  // The third state: no active project to target.
  auto* noProjects = Gtk::make_managed<Gtk::Label>(t().projects.no_projects_for_rule);
  noProjects->get_style_context()->add_class("projects-muted");
  auto* rulesOrEmpty = Gtk::make_managed<Gtk::Stack>();
  rulesOrEmpty->add(*rulesContent, "form");
  rulesOrEmpty->add(*noProjects, "no-projects");
  _rulesStack = loadingStack(*rulesOrEmpty, _rulesError);
  _pages->add(*_rulesStack, "rules", t().projects.tab_rules);

  auto changed = [this](const auto&, const auto&) { _rebuildSoon(); };
  _subscriptions.push_back(_container.listen(projectsProvider, changed));
  _subscriptions.push_back(_container.listen(projectAssignmentRulesProvider, changed));
  _subscriptions.push_back(_container.listen(themeStateProvider, changed));
  _rebuild();
}

ProjectsView::~ProjectsView() {
  *_alive = false;
  _subscriptions.clear();
  _pending.disconnect();
  _closeDialog();
}

void ProjectsView::showTab(const std::string& name) { _pages->set_visible_child(name); }

void ProjectsView::_rebuildSoon() {
  if (_pending.connected()) return;
  _pending = Glib::signal_idle().connect([this] {
    _rebuild();
    return false;
  });
}

void ProjectsView::_rebuild() {
  _pending.disconnect();
  _fillProjects();
  _fillRules();
}

void ProjectsView::_fillProjects() {
  const auto projects = _container.read(projectsProvider);
  if (!showLoadState(*_projectsStack, *_projectsError, pageLoadState({pageList(projects, "Error loading projects: ")})))
    return;
  destroyChildren(*_projectsList);
  const auto ordered = projectsInListOrder(projects.requireValue());
  if (ordered.empty()) {
    auto* empty = Gtk::make_managed<Gtk::Label>(t().projects.no_projects);
    empty->get_style_context()->add_class("projects-muted");
    empty->set_margin_top(48);
    _projectsList->pack_start(*empty, Gtk::PACK_SHRINK);
  }
  for (const auto& project : ordered) _projectsList->pack_start(*_projectCard(project), Gtk::PACK_SHRINK);
  _projectsList->show_all();
}

Gtk::Widget* ProjectsView::_projectCard(const models::Project& project) {
  const std::string id = project.id.value_or("");
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  card->set_name("project-card-" + id);
  card->get_style_context()->add_class("card");
  card->get_style_context()->add_class("projects-card");
  card->pack_start(*dot(project.colorHex), Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  text->set_valign(Gtk::ALIGN_CENTER);
  text->pack_start(*bold(project.displayName), Gtk::PACK_SHRINK);
  if (project.clientName && !project.clientName->empty())
    text->pack_start(*wrappedLabel(*project.clientName, "projects-muted"), Gtk::PACK_SHRINK);
  card->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  if (project.isBillable) card->pack_start(*badge(t().projects.billable_label, "projects-badge-billable"), Gtk::PACK_SHRINK);
  if (project.archived) card->pack_start(*badge(t().projects.archived_badge), Gtk::PACK_SHRINK);

  auto* edit = iconButton("document-edit-symbolic", t().projects.edit_project, "project-edit-" + id);
  edit->signal_clicked().connect([this, project] { openProjectDialog(project); });
  card->pack_start(*edit, Gtk::PACK_SHRINK);
  auto* archive = iconButton(project.archived ? "document-revert-symbolic" : "folder-symbolic",
                             project.archived ? t().projects.unarchive_tooltip : t().projects.archive_tooltip,
                             "project-archive-" + id);
  archive->signal_clicked().connect([this, project] {
    runScreenAction(toggleArchived(_writes, project, DateTime::now(), actionScreenOf(WidgetLiveness(*this)),
                                   t().projects.project_saved),
                    kTag);
  });
  card->pack_start(*archive, Gtk::PACK_SHRINK);
  auto* remove = iconButton("user-trash-symbolic", t().projects.delete_tooltip, "project-delete-" + id);
  remove->signal_clicked().connect([this, project] {
    runScreenAction(deleteProject(_writes, project, actionScreenOf(WidgetLiveness(*this)), t().projects.project_deleted), kTag);
  });
  card->pack_start(*remove, Gtk::PACK_SHRINK);
  if (project.archived) card->set_opacity(0.55);
  return card;
}

void ProjectsView::_fillRules() {
  const auto rules = _container.read(projectAssignmentRulesProvider);
  const auto projects = _container.read(projectsProvider);
  if (!showLoadState(*_rulesStack, *_rulesError,
                     pageLoadState({pageList(rules, "Error loading rules: "), pageList(projects, "Error loading projects: ")})))
    return;
  auto* inner = dynamic_cast<Gtk::Stack*>(_rulesStack->get_child_by_name("content"));
  _targets = activeProjects(projects.requireValue());
  if (_targets.empty()) {
    inner->set_visible_child("no-projects");
    return;
  }
  inner->set_visible_child("form");
  std::vector<DotEntry> entries;
  std::optional<int> chosen;
  for (std::size_t i = 0; i < _targets.size(); ++i) {
    entries.push_back({_targets[i].displayName, _targets[i].colorHex});
    if (_formTarget && _formTarget->id == _targets[i].id) chosen = static_cast<int>(i);
  }
  if (!chosen) _formTarget.reset();
  _form->setTargets(entries, chosen);

  destroyChildren(*_rulesList);
  const auto& all = rules.requireValue();
  _rulesList->pack_start(*wrappedLabel(Glib::ustring(t().projects.rules_section({.count = static_cast<int>(all.size())})).uppercase(),
                                       "projects-section"),
                         Gtk::PACK_SHRINK);
  if (all.empty()) _rulesList->pack_start(*wrappedLabel(t().projects.no_rules, "projects-muted"), Gtk::PACK_SHRINK);
  for (const auto& rule : all) _rulesList->pack_start(*_ruleRow(rule), Gtk::PACK_SHRINK);
  _rulesList->show_all();
}

Gtk::Widget* ProjectsView::_ruleRow(const models::ProjectAssignmentRule& rule) {
  const std::string id = rule.id.value_or("");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_name("project-rule-" + id);
  row->get_style_context()->add_class("card");
  row->get_style_context()->add_class("projects-card");
  row->pack_start(*dot(rule.project ? rule.project->colorHex : ""), Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  text->pack_start(*bold(rule.project ? rule.project->displayName : ""), Gtk::PACK_SHRINK);
  text->pack_start(*criteriaChips(wordedCriteria(rule, t().projects), "projects-chip", false), Gtk::PACK_SHRINK);
  row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  auto* remove = iconButton("user-trash-symbolic", t().projects.delete_rule_tooltip, "project-rule-delete-" + id);
  remove->signal_clicked().connect([this, rule] {
    runScreenAction(deleteProjectRule(_writes, rule, actionScreenOf(WidgetLiveness(*this)), t().projects.rule_deleted), kTag);
  });
  row->pack_start(*remove, Gtk::PACK_SHRINK);
  return row;
}

void ProjectsView::_submitRuleForm() {
  if (!_formTarget) {
    _form->showTargetRequired();
    return;
  }
  RuleFormCriteria criteria = _form->criteria();
  ProjectRuleInput input{std::move(criteria.app), std::move(criteria.domain), std::move(criteria.regex), *_formTarget};
  std::weak_ptr<bool> alive = _alive;
  auto reset = [this, alive] {
    if (!alive.lock()) return;
    _form->clear();
    _formTarget.reset();
  };
  runScreenAction(createProjectRule(_writes, std::move(input), actionScreenOf(WidgetLiveness(*this)), std::move(reset),
                                    {t().projects.criteria_error, t().projects.rule_success}),
                  kTag);
}

void ProjectsView::openProjectDialog(std::optional<models::Project> edited) {
  _closeDialog();
  const std::string title = edited ? t().projects.edit_project : t().projects.add_project;
  std::weak_ptr<bool> alive = _alive;
  _dialog = modalDialog(*this, "project-dialog", title, [this, alive] {
    if (alive.lock()) _closeDialog();
  });
  Gtk::Window& dialog = *_dialog;

  Gtk::Box* card = nullptr;
  Gtk::Box* frame = titledDialogCard(title, card);

  card->pack_start(*wrappedLabel(t().projects.name_label, "projects-muted"), Gtk::PACK_SHRINK);
  auto* name = Gtk::make_managed<Gtk::Entry>();
  name->set_name("project-name-field");
  if (edited) name->set_text(edited->displayName);
  card->pack_start(*name, Gtk::PACK_SHRINK);
  auto* nameError = wrappedLabel(t().projects.name_required, "projects-error");
  nameError->set_name("project-name-error");
  nameError->set_no_show_all(true);
  card->pack_start(*nameError, Gtk::PACK_SHRINK);
  name->signal_changed().connect([nameError] { nameError->hide(); });
  card->pack_start(*wrappedLabel(t().projects.client_label, "projects-muted"), Gtk::PACK_SHRINK);
  auto* client = Gtk::make_managed<Gtk::Entry>();
  client->set_name("project-client-field");
  if (edited && edited->clientName) client->set_text(*edited->clientName);
  card->pack_start(*client, Gtk::PACK_SHRINK);

  card->pack_start(*wrappedLabel(t().projects.color_label, "projects-muted"), Gtk::PACK_SHRINK);
  auto colour = std::make_shared<std::string>(edited ? edited->colorHex : kProjectPalette[0]);
  auto* swatches = Gtk::make_managed<Gtk::FlowBox>();
  swatches->set_selection_mode(Gtk::SELECTION_NONE);
  swatches->set_max_children_per_line(8);
  auto buttons = std::make_shared<std::vector<std::pair<std::string, Gtk::Button*>>>();
  auto ring = [buttons, colour] {
    for (auto& [text, button] : *buttons) {
      if (text == *colour)
        button->get_style_context()->add_class("project-swatch-selected");
      else
        button->get_style_context()->remove_class("project-swatch-selected");
    }
  };
  for (const char* swatch : kProjectPalette) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name(std::string("project-color-") + swatch);
    button->get_style_context()->add_class("project-swatch");
    auto* fill = Gtk::make_managed<Gtk::Label>();
    fill->set_markup("<span foreground=\"" + markupColour(swatch) + "\" size=\"x-large\">\u25CF</span>");
    button->add(*fill);
    button->set_relief(Gtk::RELIEF_NONE);
    button->signal_clicked().connect([colour, ring, swatch] {
      *colour = swatch;
      ring();
    });
    buttons->push_back({swatch, button});
    swatches->add(*button);
  }
  ring();
  card->pack_start(*swatches, Gtk::PACK_SHRINK);

  auto* billableRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  billableRow->pack_start(*wrappedLabel(t().projects.billable_label), Gtk::PACK_EXPAND_WIDGET);
  auto* billable = Gtk::make_managed<Gtk::Switch>();
  billable->set_name("project-billable-switch");
  billable->set_active(edited && edited->isBillable);
  billableRow->pack_start(*billable, Gtk::PACK_SHRINK);
  card->pack_start(*billableRow, Gtk::PACK_SHRINK);

  auto [cancel, save] = dialogButtons(*card, t().projects.cancel, "project-cancel-button", t().projects.save_project,
                                      "project-save-button");
  cancel->signal_clicked().connect([this] { _closeDialog(); });
  save->signal_clicked().connect([this, name, client, colour, billable, nameError, edited] {
    ProjectDialogResult result{trimmedText(name->get_text().raw()), trimmedText(client->get_text().raw()), *colour,
                               billable->get_active()};
    if (result.name.empty()) {
      nameError->show();
      return;
    }
    _closeDialog();
    runScreenAction(saveProject(_writes, std::move(result), edited, DateTime::now(), actionScreenOf(WidgetLiveness(*this)),
                                t().projects.project_saved),
                    kTag);
  });
  dialog.add(*frame);
  dialog.show_all();
  name->grab_focus();
}

void ProjectsView::_closeDialog() { closeDialogLater(_dialog); }

}  // namespace tovra
