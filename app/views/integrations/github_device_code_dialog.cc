#include "app/views/integrations/github_device_code_dialog.h"

#include <glib/gi18n.h>

#include <memory>
#include <utility>

#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>
#include <gtkmm/window.h>

#include "app/components/editor_parts.h"
#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/views/integrations/sign_in_style.h"
#include "app/views/integrations/github_device_code_wait.h"
#include "app/views/integrations/sign_in_surface.h"

namespace tovra {
namespace {

struct DialogHolder {
  std::unique_ptr<Gtk::Window> window;
};

Gtk::Button* iconLabelButton(const char* icon, const std::string& label, const std::string& name) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  box->pack_start(*image, Gtk::PACK_SHRINK);
  box->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
  button->add(*box);
  return button;
}

}  // namespace

Task<std::optional<std::string>> showGithubDeviceCodeDialog(Gtk::Widget& owner, PendingGithubAuthorization pending,
                                                            const IntegrationTileContext& context) {
  installSignInStyle();
  const auto& texts = t().integrations;
  auto holder = std::make_shared<DialogHolder>();
  std::shared_ptr<GithubDeviceCodeWait> wait =
      GithubDeviceCodeWait::start(std::move(pending), [holder] { closeDialogLater(holder->window); });
  // The window manager's close counts as Cancel: the polling must stop either way.
  holder->window = modalDialog(owner, "github-device-code-dialog", texts.github_connect_dialog_title,
                               [wait] { spawn(wait->cancel(), kSignInTag); });
  Gtk::Window& dialog = *holder->window;

  Gtk::Box* card = nullptr;
  Gtk::Box* frame = paddedCard("dialog-card", 24, card);
  frame->set_size_request(420, -1);
  auto* heading = Gtk::make_managed<Gtk::Label>();
  heading->set_markup("<big><b>" + Glib::Markup::escape_text(texts.github_connect_dialog_title) + "</b></big>");
  heading->set_xalign(0);
  card->pack_start(*heading, Gtk::PACK_SHRINK);
  card->pack_start(*wrappedLabel(texts.github_device_code_help, "sign-in-tile-small"), Gtk::PACK_SHRINK);

  auto* codeRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* code = Gtk::make_managed<Gtk::Label>();
  code->set_name("github-device-code");
  code->set_markup("<span font_family=\"monospace\" size=\"xx-large\" weight=\"bold\" letter_spacing=\"6144\">" +
                   Glib::Markup::escape_text(wait->userCode()) + "</span>");
  code->set_selectable(true);
  codeRow->pack_start(*code, Gtk::PACK_SHRINK);
  auto* copy = iconButton("edit-copy-symbolic", texts.github_device_copy_tooltip, "github-copy-code");
  copy->set_valign(Gtk::ALIGN_CENTER);
  copy->signal_clicked().connect([wait, copyText = context.copyText] { wait->copyCode(copyText); });
  codeRow->pack_start(*copy, Gtk::PACK_SHRINK);
  card->pack_start(*codeRow, Gtk::PACK_SHRINK);

  auto* open = iconLabelButton("window-new-symbolic", texts.github_device_open_button, "github-open-device-page");
  open->get_style_context()->add_class("text");
  open->set_halign(Gtk::ALIGN_START);
  open->signal_clicked().connect([wait, openUrl = context.openUrl] { wait->openPage(openUrl); });
  card->pack_start(*open, Gtk::PACK_SHRINK);

  auto* waiting = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* spinner = Gtk::make_managed<Gtk::Spinner>();
  spinner->set_size_request(16, 16);
  spinner->start();
  waiting->pack_start(*spinner, Gtk::PACK_SHRINK);
  waiting->pack_start(*wrappedLabel(texts.github_device_waiting, "sign-in-tile-muted"), Gtk::PACK_SHRINK);
  card->pack_start(*waiting, Gtk::PACK_SHRINK);

  auto* cancel = Gtk::make_managed<Gtk::Button>(g_dgettext("gtk30", "_Cancel"), true);
  cancel->set_name("github-device-cancel");
  cancel->get_style_context()->add_class("text");
  cancel->set_halign(Gtk::ALIGN_END);
  cancel->signal_clicked().connect([wait] { spawn(wait->cancel(), kSignInTag); });
  card->pack_start(*cancel, Gtk::PACK_SHRINK);

  dialog.add(*frame);
  // Focus on Cancel before the window shows: it would give the first focusable widget, the selectable
  // code, the focus, which selects the whole code.
  cancel->grab_focus();
  dialog.show_all();
  return wait->result();
}

}  // namespace tovra
