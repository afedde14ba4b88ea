// RuleForm: the card (scrolled when short of room) where a rule is written — an app name, a domain and
// a window-title pattern, the target the rule assigns (a category, a project) chosen from a DotChooser,
// and the create button — and the row that sets it beside the list of rules. The categories and
// projects screens share it; each keeps what its targets are and what creating does. Picking a target
// hides the "target required" line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/scrolledwindow.h>

#include "app/components/dot_chooser.h"

namespace Gtk {
class Entry;
class Label;
}  // namespace Gtk

namespace tovra {

struct RuleFormLabels {
  struct Field {
    std::string caption;
    const char* name;
    const char* icon = nullptr;  // none: a plain entry
  };
  struct Target {
    std::string caption;  // also the chooser's hint
    const char* name;
    std::string required;  // shown on create with no target chosen
    const char* requiredName;
  };
  struct Button {
    std::string text;
    const char* name;
  };
  std::string heading;
  Field app, domain, regex;
  Target target;
  Button create;
};

// The three criteria as typed, untrimmed.
struct RuleFormCriteria {
  std::string app;
  std::string domain;
  std::string regex;
};

class RuleForm : public Gtk::ScrolledWindow {
 public:
  // `onChoose` hears the index of a picked target; `onCreate` a click on create.
  RuleForm(const RuleFormLabels& labels, std::function<void(int index)> onChoose, std::function<void()> onCreate);

  // Replaces the targets; `chosen` is shown as chosen.
  void setTargets(std::vector<DotEntry> targets, std::optional<int> chosen);
  RuleFormCriteria criteria() const;
  void showTargetRequired();
  // Empties the fields and shows no target chosen.
  void clear();

 private:
  Gtk::Entry* _app = nullptr;
  Gtk::Entry* _domain = nullptr;
  Gtk::Entry* _regex = nullptr;
  DotChooser* _target = nullptr;
  Gtk::Label* _targetError = nullptr;
};

// How the form's four tenths of a row are counted: exactly, or as its least width with the room left
// over shared with the list.
enum class RuleFormWidth { fourTenths, atLeastFourTenths };

// A row of `form` and, scrolled, `list`, 24 apart.
Gtk::Box* ruleFormRow(RuleForm& form, Gtk::Box& list, RuleFormWidth width);

// The criteria `rule` has (app, domain, title pattern), each worded by `labels`.
template <typename Rule, typename Texts>
std::vector<std::string> wordedCriteria(const Rule& rule, const Texts& labels) {
  std::vector<std::string> worded;
  if (rule.appName && !rule.appName->empty()) worded.push_back(labels.app_criteria({.name = *rule.appName}));
  if (rule.urlDomain && !rule.urlDomain->empty()) worded.push_back(labels.domain_criteria({.domain = *rule.urlDomain}));
  if (rule.windowTitleRegex && !rule.windowTitleRegex->empty())
    worded.push_back(labels.regex_criteria({.regex = *rule.windowTitleRegex}));
  return worded;
}
// A row of chips drawn with `chipClass`, one a worded criterion; `ellipsize` shortens long ones.
Gtk::Box* criteriaChips(const std::vector<std::string>& worded, const char* chipClass, bool ellipsize);

}  // namespace tovra
