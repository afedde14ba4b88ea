#include "app/components/rule_form.h"

#include <utility>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include "app/components/component_style.h"
#include "app/components/editor_parts.h"

namespace tovra {

namespace {

constexpr const char* kCss = R"css(
.rule-form-muted { color: @tovra_text_muted; }
.rule-form-error { color: @tovra_error; font-size: 12px; }
)css";

}  // namespace

RuleForm::RuleForm(const RuleFormLabels& labels, std::function<void(int index)> onChoose,
                   std::function<void()> onCreate) {
  installComponentStyle("rule-form", kCss);
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  Gtk::Box* form = nullptr;
  Gtk::Box* card = paddedCard("card", 16, form);
  card->set_valign(Gtk::ALIGN_START);
  add(*card);

  form->pack_start(*iconHeading("list-add-symbolic", labels.heading), Gtk::PACK_SHRINK);
  auto field = [form](const RuleFormLabels::Field& f) {
    form->pack_start(*wrappedLabel(f.caption, "rule-form-muted"), Gtk::PACK_SHRINK);
    auto* entry = Gtk::make_managed<Gtk::Entry>();
    entry->set_name(f.name);
    if (f.icon) entry->set_icon_from_icon_name(f.icon);
    form->pack_start(*entry, Gtk::PACK_SHRINK);
    return entry;
  };
  _app = field(labels.app);
  _domain = field(labels.domain);
  _regex = field(labels.regex);
  form->pack_start(*wrappedLabel(labels.target.caption, "rule-form-muted"), Gtk::PACK_SHRINK);
  _target = Gtk::make_managed<DotChooser>(labels.target.caption, [this, onChoose = std::move(onChoose)](int index) {
    onChoose(index);
    _targetError->hide();
  });
  _target->set_name(labels.target.name);
  form->pack_start(*_target, Gtk::PACK_SHRINK);
  _targetError = wrappedLabel(labels.target.required, "rule-form-error");
  _targetError->set_name(labels.target.requiredName);
  _targetError->set_no_show_all(true);
  form->pack_start(*_targetError, Gtk::PACK_SHRINK);
  auto* create = Gtk::make_managed<Gtk::Button>(labels.create.text);
  create->set_name(labels.create.name);
  create->get_style_context()->add_class("filled");
  create->set_margin_top(8);
  create->signal_clicked().connect([onCreate = std::move(onCreate)] { onCreate(); });
  form->pack_start(*create, Gtk::PACK_SHRINK);
}

Gtk::Box* ruleFormRow(RuleForm& form, Gtk::Box& list, RuleFormWidth width) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 24);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_hexpand(true);
  scroller->add(list);
  const bool grows = width == RuleFormWidth::atLeastFourTenths;
  row->pack_start(form, grows ? Gtk::PACK_EXPAND_WIDGET : Gtk::PACK_SHRINK);
  row->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  if (grows) form.set_hexpand(false);
  row->signal_size_allocate().connect([&form](Gtk::Allocation& allocation) {
    const int want = allocation.get_width() * 4 / 10;
    if (form.get_allocated_width() != want) form.set_size_request(want, -1);
  });
  return row;
}

Gtk::Box* criteriaChips(const std::vector<std::string>& worded, const char* chipClass, bool ellipsize) {
  auto* chips = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  for (const std::string& text : worded) {
    auto* chip = Gtk::make_managed<Gtk::Label>(text);
    chip->get_style_context()->add_class(chipClass);
    if (ellipsize) chip->set_ellipsize(Pango::ELLIPSIZE_END);
    chips->pack_start(*chip, Gtk::PACK_SHRINK);
  }
  return chips;
}

void RuleForm::setTargets(std::vector<DotEntry> targets, std::optional<int> chosen) {
  _target->setEntries(std::move(targets), chosen);
}

RuleFormCriteria RuleForm::criteria() const {
  return {_app->get_text().raw(), _domain->get_text().raw(), _regex->get_text().raw()};
}

void RuleForm::showTargetRequired() { _targetError->show(); }

void RuleForm::clear() {
  _app->set_text("");
  _domain->set_text("");
  _regex->set_text("");
  _target->showActive(std::nullopt);
}

}  // namespace tovra
