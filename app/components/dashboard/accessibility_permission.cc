#include "app/components/dashboard/accessibility_permission.h"

#include <memory>

#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/components/dialog_parent.h"
#include "app/components/widget_liveness.h"
#include "app/core/async/completer.h"
#include "app/i18n/locale_settings.h"

namespace tovra {

namespace {

enum Response { kNotNow = 1, kGrant = 2 };

std::unique_ptr<Gtk::Dialog> buildDialog(Gtk::Widget& context) {
  const auto& texts = t().dashboard;
  auto dialog = std::make_unique<Gtk::Dialog>();
  dialog->set_name("accessibility-permission-dialog");
  dialog->set_modal(true);
  dialog->set_resizable(false);
  dialog->set_decorated(false);
  setDialogParent(*dialog, context);

  auto* content = dialog->get_content_area();
  content->set_spacing(12);
  content->set_border_width(24);
  content->set_size_request(280, -1);

  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("preferences-desktop-accessibility-symbolic", Gtk::ICON_SIZE_DIALOG);
  icon->set_pixel_size(32);
  icon->set_halign(Gtk::ALIGN_START);
  content->pack_start(*icon, Gtk::PACK_SHRINK);

  auto* title = Gtk::make_managed<Gtk::Label>();
  title->set_markup("<b>" + Glib::Markup::escape_text(texts.accessibility_permission_title) + "</b>");
  title->set_xalign(0);
  content->pack_start(*title, Gtk::PACK_SHRINK);

  auto* text = Gtk::make_managed<Gtk::Label>(texts.accessibility_permission_desc);
  text->set_xalign(0);
  text->set_line_wrap(true);
  text->set_max_width_chars(52);  // keeps the dialog within 480 pixels
  content->pack_start(*text, Gtk::PACK_SHRINK);

  auto* notNow = dialog->add_button(texts.accessibility_permission_not_now, kNotNow);
  notNow->set_name("accessibility-permission-not-now");
  notNow->get_style_context()->add_class("text");
  auto* grant = dialog->add_button(texts.accessibility_permission_grant, kGrant);
  grant->set_name("accessibility-permission-grant");
  grant->get_style_context()->add_class("filled");
  return dialog;
}

}  // namespace

Task<void> ensureAccessibilityPermission(Gtk::Widget& context, AccessibilityPermissionCheck check) {
  WidgetLiveness view(context);
  const bool granted = co_await check();
  if (granted || !view.mounted()) co_return;

  auto dialog = buildDialog(*view.widget());
  Completer<int> closed;
  dialog->signal_response().connect([closed](int response) mutable { closed.complete(response); });
  dialog->show_all();
  const int response = co_await closed.future();
  dialog->hide();
  dialog.reset();
  if (response == kGrant) co_await check();  // the answer is not used: tracking asks again itself
}

}  // namespace tovra
