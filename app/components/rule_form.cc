#include "app/components/rule_form.h"

#include <utility>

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

RuleForm::RuleForm(const RuleFormSpec& spec, std::function<void(int index)> onChoose, std::function<void()> onCreate)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  installComponentStyle("rule-form", kCss);
  // The card is this box; the contents keep their distance from its edges inside.
  get_style_context()->add_class("card");
  set_valign(Gtk::ALIGN_START);
  auto* form = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  form->set_margin_start(16);
  form->set_margin_end(16);
  form->set_margin_top(16);
  form->set_margin_bottom(16);
  pack_start(*form, Gtk::PACK_EXPAND_WIDGET);

  form->pack_start(*iconHeading("list-add-symbolic", spec.heading), Gtk::PACK_SHRINK);
  auto field = [form](const RuleFormSpec::Field& f) {
    form->pack_start(*wrappedLabel(f.caption, "rule-form-muted"), Gtk::PACK_SHRINK);
    auto* entry = Gtk::make_managed<Gtk::Entry>();
    entry->set_name(f.name);
    if (f.icon) entry->set_icon_from_icon_name(f.icon);
    form->pack_start(*entry, Gtk::PACK_SHRINK);
    return entry;
  };
  _app = field(spec.app);
  _domain = field(spec.domain);
  _regex = field(spec.regex);
  form->pack_start(*wrappedLabel(spec.targetCaption, "rule-form-muted"), Gtk::PACK_SHRINK);
  _target = Gtk::make_managed<DotChooser>(spec.targetCaption, [this, onChoose = std::move(onChoose)](int index) {
    onChoose(index);
    _targetError->hide();
  });
  _target->set_name(spec.targetName);
  form->pack_start(*_target, Gtk::PACK_SHRINK);
  _targetError = wrappedLabel(spec.targetRequired, "rule-form-error");
  _targetError->set_name(spec.targetErrorName);
  _targetError->set_no_show_all(true);
  form->pack_start(*_targetError, Gtk::PACK_SHRINK);
  auto* create = Gtk::make_managed<Gtk::Button>(spec.createText);
  create->set_name(spec.createName);
  create->get_style_context()->add_class("filled");
  create->set_margin_top(8);
  create->signal_clicked().connect([onCreate = std::move(onCreate)] { onCreate(); });
  form->pack_start(*create, Gtk::PACK_SHRINK);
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
