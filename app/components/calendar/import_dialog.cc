#include "app/components/calendar/import_dialog.h"

#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/dialog.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include "app/components/component_style.h"
#include "app/components/dialog_parent.h"
#include "app/components/loading_spinner.h"
#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/calendar/import_dialog_model.h"

namespace tovra {
namespace {

constexpr const char* kTag = "ImportDialog";

// The theme's filled button has no disabled look; this one is off until a card is ticked.
constexpr const char* kCss = R"css(
button.filled.import-dialog-import:disabled { background-color: alpha(@tovra_primary, 0.35); box-shadow: none; }
button.filled.import-dialog-import:disabled label { color: alpha(@tovra_on_primary, 0.75); }
)css";

// Lives while the dialog is open.
struct ImportDialogState : std::enable_shared_from_this<ImportDialogState> {
  std::unique_ptr<Gtk::Dialog> dialog;
  std::shared_ptr<ImportDialogModel> model;
  std::shared_ptr<void> whileOpen;
  std::string providerId;
  Gtk::Box* body = nullptr;
  Gtk::Button* importButton = nullptr;
  std::shared_ptr<ImportDialogState> self;  // released on close

  void redraw();
  void close() {
    if (!dialog) return;
    model->detach();
    whileOpen.reset();
    dialog->hide();
    // Destroyed after the signal that closed it has been handled.
    Glib::signal_idle().connect_once(
        [keep = std::exchange(self, nullptr), dialog = std::shared_ptr<Gtk::Dialog>(std::move(this->dialog))] {});
  }
};

Gtk::Label* centredLabel(const std::string& text, const char* name) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_name(name);
  label->set_line_wrap(true);
  label->set_max_width_chars(48);  // wraps within the content box instead of widening the dialog
  label->set_justify(Gtk::JUSTIFY_CENTER);
  label->set_valign(Gtk::ALIGN_CENTER);
  return label;
}

void ImportDialogState::redraw() {
  for (Gtk::Widget* child : body->get_children()) gtk_widget_destroy(child->gobj());
  const auto& texts = t().calendar;
  switch (model->content()) {
    case ImportDialogModel::Content::loading: {
      auto* spinner = Gtk::make_managed<LoadingSpinner>();
      spinner->set_name("import-dialog-spinner");
      spinner->set_valign(Gtk::ALIGN_CENTER);
      body->pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
      break;
    }
    case ImportDialogModel::Content::failed:
      body->pack_start(*centredLabel(model->errorText(), "import-dialog-error"), Gtk::PACK_EXPAND_WIDGET);
      break;
    case ImportDialogModel::Content::empty:
      body->pack_start(*centredLabel(texts.import_dialog_empty, "import-dialog-empty"), Gtk::PACK_EXPAND_WIDGET);
      break;
    case ImportDialogModel::Content::cards: {
      if (const std::string failure = model->errorText(); !failure.empty()) {
        auto* error = centredLabel(failure, "import-dialog-error");
        body->pack_start(*error, Gtk::PACK_SHRINK);
      }
      auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
      scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
      auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      std::weak_ptr<ImportDialogState> weak = shared_from_this();
      for (const ImportDialogModel::Row& row : model->rows(texts.import_dialog_imported_label)) {
        auto* check = Gtk::make_managed<Gtk::CheckButton>();
        check->set_name(row.key);
        auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
        auto* title = Gtk::make_managed<Gtk::Label>(row.title);
        title->set_xalign(0);
        title->set_ellipsize(Pango::ELLIPSIZE_END);
        lines->pack_start(*title, Gtk::PACK_SHRINK);
        auto* subtitle = Gtk::make_managed<Gtk::Label>(row.subtitle);
        subtitle->set_xalign(0);
        subtitle->set_ellipsize(Pango::ELLIPSIZE_END);
        subtitle->get_style_context()->add_class("dim-label");
        lines->pack_start(*subtitle, Gtk::PACK_SHRINK);
        check->add(*lines);
        check->set_active(row.ticked);
        check->set_sensitive(row.enabled);
        const std::string id = row.cardId;
        check->signal_toggled().connect([weak, check, id] {
          // Deferred: the toggle's own handler must not see its button destroyed by the redraw.
          const bool ticked = check->get_active();
          Glib::signal_idle().connect_once([weak, id, ticked] {
            if (auto s = weak.lock(); s && s->dialog) s->model->setTicked(id, ticked);
          });
        });
        list->pack_start(*check, Gtk::PACK_SHRINK);
      }
      scroller->add(*list);
      body->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
      break;
    }
  }
  importButton->set_sensitive(model->canImport());
  body->show_all();
}

}  // namespace

void openImportDialog(Gtk::Widget& context, const std::string& providerId, const std::string& title,
                      std::shared_ptr<ImportDialogModel> model, std::shared_ptr<void> whileOpen) {
  installComponentStyle("import-dialog", kCss);
  auto state = std::make_shared<ImportDialogState>();
  state->self = state;
  state->model = std::move(model);
  state->whileOpen = std::move(whileOpen);
  state->providerId = providerId;
  state->dialog = std::make_unique<Gtk::Dialog>();
  Gtk::Dialog& dialog = *state->dialog;
  dialog.set_name(providerId + "-import-dialog");
  dialog.set_title(title);
  dialog.set_modal(true);
  dialog.set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
  setDialogParent(dialog, context);

  auto* content = dialog.get_content_area();
  content->set_spacing(12);
  content->set_border_width(20);
  auto* heading = Gtk::make_managed<Gtk::Label>();
  heading->set_markup("<big><b>" + Glib::Markup::escape_text(title) + "</b></big>");
  heading->set_xalign(0);
  content->pack_start(*heading, Gtk::PACK_SHRINK);
  state->body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  state->body->set_size_request(420, 360);
  content->pack_start(*state->body, Gtk::PACK_EXPAND_WIDGET);

  // The toolkit's own label, in the toolkit's translation.
  auto* cancel = dialog.add_button(g_dgettext("gtk30", "_Cancel"), Gtk::RESPONSE_CANCEL);
  cancel->set_use_underline(true);
  cancel->set_name("import-dialog-cancel");
  cancel->get_style_context()->add_class("text");
  state->importButton = dialog.add_button(t().calendar.import_dialog_import_button, Gtk::RESPONSE_NONE);
  state->importButton->set_name(importButtonKey(providerId));
  state->importButton->get_style_context()->add_class("filled");
  state->importButton->get_style_context()->add_class("import-dialog-import");
  std::weak_ptr<ImportDialogState> weak = state;
  state->importButton->signal_clicked().connect([weak] {
    if (auto s = weak.lock(); s && s->dialog && s->model->canImport()) spawn(s->model->importSelected(), kTag);
  });
  dialog.signal_response().connect([weak](int response) {
    if (response == Gtk::RESPONSE_NONE) return;  // the import closes it itself
    if (auto s = weak.lock()) s->close();
  });
  state->model->onChanged = [weak] {
    if (auto s = weak.lock(); s && s->dialog) s->redraw();
  };
  state->model->onClose = [weak] {
    if (auto s = weak.lock()) s->close();
  };

  state->redraw();
  dialog.show_all();
}

}  // namespace tovra
