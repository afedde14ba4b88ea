#include "app/components/settings/exclusion_dialog.h"

#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include "app/components/component_style.h"
#include "app/components/dialog_parent.h"
#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/services/settings/exclusion_list_editor.h"

namespace tovra {

namespace {

constexpr const char* kTag = "TrackingSettings";

constexpr const char* kCss = R"css(
#exclusion-list { border: 1px solid @tovra_divider; border-radius: 8px; }
.exclusion-row { padding: 4px 8px 4px 12px; }
#exclusion-remove { color: @tovra_error; }
)css";

// Lives while the dialog is open; the running changes hold it, so they may finish after the close.
struct ExclusionDialogState : std::enable_shared_from_this<ExclusionDialogState> {
  std::unique_ptr<Gtk::Dialog> dialog;
  std::shared_ptr<ExclusionListEditor> editor;
  Gtk::Entry* field = nullptr;
  Gtk::Box* list = nullptr;
  std::shared_ptr<ExclusionDialogState> self;  // released on close

  void redraw();
  void close() {
    if (!dialog) return;
    dialog->hide();
    // Destroyed after the signal that closed it has been handled.
    Glib::signal_idle().connect_once([keep = std::exchange(self, nullptr), dialog = std::shared_ptr<Gtk::Dialog>(
                                                                                 std::move(this->dialog))] {});
  }
};

Task<void> addEntry(std::shared_ptr<ExclusionDialogState> state, std::string text) {
  const ExclusionAdd outcome = co_await state->editor->add(text);
  if (outcome != ExclusionAdd::added || !state->dialog) co_return;
  state->field->set_text("");
  state->redraw();
}

Task<void> removeEntry(std::shared_ptr<ExclusionDialogState> state, std::size_t index) {
  co_await state->editor->removeAt(index);
  if (state->dialog) state->redraw();
}

void ExclusionDialogState::redraw() {
  for (Gtk::Widget* child : list->get_children()) gtk_widget_destroy(child->gobj());
  const auto& entries = editor->entries();
  if (entries.empty()) {
    auto* empty = Gtk::make_managed<Gtk::Label>(t().preferences.dialog_exclusion_empty);
    empty->set_name("exclusion-empty");
    empty->set_valign(Gtk::ALIGN_CENTER);
    list->pack_start(*empty, Gtk::PACK_EXPAND_WIDGET);
  }
  std::weak_ptr<ExclusionDialogState> weak = shared_from_this();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->get_style_context()->add_class("exclusion-row");
    auto* label = Gtk::make_managed<Gtk::Label>(entries[i]);
    label->set_name("exclusion-entry");
    label->set_xalign(0);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    auto* remove = Gtk::make_managed<Gtk::Button>();
    remove->set_name("exclusion-remove");
    remove->set_relief(Gtk::RELIEF_NONE);
    remove->set_image_from_icon_name("user-trash-symbolic", Gtk::ICON_SIZE_BUTTON);
    remove->get_accessible()->set_name(entries[i]);
    remove->signal_clicked().connect([weak, i] {
      if (auto state = weak.lock()) spawn(removeEntry(state, i), kTag);
    });
    row->pack_end(*remove, Gtk::PACK_SHRINK);
    list->pack_start(*row, Gtk::PACK_SHRINK);
  }
  list->show_all();
}

}  // namespace

void openExclusionDialog(Gtk::Widget& context, const std::string& title, std::shared_ptr<ExclusionListEditor> editor) {
  installComponentStyle("exclusion-dialog", kCss);
  auto state = std::make_shared<ExclusionDialogState>();
  state->self = state;
  state->editor = std::move(editor);
  state->dialog = std::make_unique<Gtk::Dialog>();
  Gtk::Dialog& dialog = *state->dialog;
  dialog.set_name("exclusion-dialog");
  dialog.set_title(title);
  dialog.set_modal(true);
  setDialogParent(dialog, context);

  auto* content = dialog.get_content_area();
  content->set_spacing(12);
  content->set_border_width(20);
  auto* heading = Gtk::make_managed<Gtk::Label>();
  heading->set_markup("<big><b>" + Glib::Markup::escape_text(title) + "</b></big>");
  heading->set_xalign(0);
  content->pack_start(*heading, Gtk::PACK_SHRINK);

  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  body->set_size_request(400, 380);
  auto* addRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  state->field = Gtk::make_managed<Gtk::Entry>();
  state->field->set_name("exclusion-field");
  state->field->set_placeholder_text(t().preferences.dialog_exclusion_add_hint);
  state->field->set_activates_default(false);
  addRow->pack_start(*state->field, Gtk::PACK_EXPAND_WIDGET);
  auto* add = Gtk::make_managed<Gtk::Button>(t().preferences.dialog_exclusion_add_btn);
  add->set_name("exclusion-add");
  add->get_style_context()->add_class("filled");
  std::weak_ptr<ExclusionDialogState> weak = state;
  add->signal_clicked().connect([weak] {
    if (auto s = weak.lock(); s && s->dialog) spawn(addEntry(s, s->field->get_text()), kTag);
  });
  addRow->pack_start(*add, Gtk::PACK_SHRINK);
  body->pack_start(*addRow, Gtk::PACK_SHRINK);

  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_name("exclusion-list");
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  state->list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  scroller->add(*state->list);
  body->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  content->pack_start(*body, Gtk::PACK_EXPAND_WIDGET);

  auto* done = dialog.add_button(t().preferences.dialog_exclusion_done, Gtk::RESPONSE_CLOSE);
  done->set_name("exclusion-done");
  done->get_style_context()->add_class("text");
  dialog.signal_response().connect([weak](int) {
    if (auto s = weak.lock()) s->close();
  });

  state->redraw();
  dialog.show_all();
}

}  // namespace tovra
