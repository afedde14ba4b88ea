#include "app/components/settings/settings_dialogs.h"

#include <memory>

#include <glibmm/markup.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/components/dialog_parent.h"
#include "app/components/widget_liveness.h"
#include "app/core/async/completer.h"
#include "app/i18n/locale_settings.h"

namespace tovra {

namespace {

enum Response { kCancel = 1, kConfirm = 2 };

std::unique_ptr<Gtk::Dialog> baseDialog(Gtk::Widget& context, const char* name, const std::string& title,
                                        const std::string& text) {
  auto dialog = std::make_unique<Gtk::Dialog>();
  dialog->set_name(name);
  dialog->set_title(title);
  dialog->set_modal(true);
  dialog->set_resizable(false);
  setDialogParent(*dialog, context);
  auto* content = dialog->get_content_area();
  content->set_spacing(12);
  content->set_border_width(24);
  auto* heading = Gtk::make_managed<Gtk::Label>();
  heading->set_markup("<big><b>" + Glib::Markup::escape_text(title) + "</b></big>");
  heading->set_xalign(0);
  content->pack_start(*heading, Gtk::PACK_SHRINK);
  auto* body = Gtk::make_managed<Gtk::Label>(text);
  body->set_xalign(0);
  body->set_line_wrap(true);
  body->set_max_width_chars(52);
  content->pack_start(*body, Gtk::PACK_SHRINK);
  return dialog;
}

Gtk::Button* addButton(Gtk::Dialog& dialog, const std::string& label, int response, const char* name, const char* style) {
  auto* button = dialog.add_button(label, response);
  button->set_name(name);
  button->get_style_context()->add_class(style);
  return button;
}

}  // namespace

Task<bool> askConfirmation(Gtk::Widget& context, std::string title, std::string text, std::string cancelLabel,
                           std::string confirmLabel) {
  auto dialog = baseDialog(context, "settings-confirm-dialog", title, text);
  addButton(*dialog, cancelLabel, kCancel, "settings-confirm-cancel", "text");
  addButton(*dialog, confirmLabel, kConfirm, "settings-confirm-ok", "filled");
  Completer<int> closed;
  dialog->signal_response().connect([closed](int response) mutable { closed.complete(response); });
  dialog->show_all();
  const int response = co_await closed.future();
  dialog->hide();
  co_return response == kConfirm;
}

Task<std::optional<std::string>> askBackupToken(Gtk::Widget& context, std::string providerName) {
  const auto& texts = t().preferences;
  auto dialog = baseDialog(context, "backup-token-dialog", texts.backup_token_dialog_title({.provider = providerName}),
                           texts.backup_token_dialog_body({.provider = providerName}));
  auto* field = Gtk::make_managed<Gtk::Entry>();
  field->set_name("backup-token-field");
  field->set_visibility(false);
  field->set_invisible_char(U'\u2022');
  field->set_placeholder_text(texts.backup_token_dialog_hint);
  field->set_input_hints(Gtk::INPUT_HINT_NO_SPELLCHECK);
  field->set_activates_default(false);  // Enter does nothing
  dialog->get_content_area()->pack_start(*field, Gtk::PACK_SHRINK);
  addButton(*dialog, texts.backup_token_dialog_cancel, kCancel, "backup-token-cancel", "text");
  addButton(*dialog, texts.backup_token_dialog_submit, kConfirm, "backup-token-submit", "filled");
  Completer<int> closed;
  dialog->signal_response().connect([closed](int response) mutable { closed.complete(response); });
  dialog->show_all();
  const int response = co_await closed.future();
  std::optional<std::string> token;
  if (response == kConfirm) token = std::string(field->get_text());
  dialog->hide();
  co_return token;
}

}  // namespace tovra
