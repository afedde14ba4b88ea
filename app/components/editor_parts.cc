#include "app/components/editor_parts.h"

#include <memory>

#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include "app/components/app_toast.h"
#include "app/components/dialog_parent.h"
#include "app/components/loading_spinner.h"

namespace tovra {

void addLoadingAndError(Gtk::Stack& stack, Gtk::Label*& error, const char* spinnerName, const char* errorName) {
  // Turns only while the loading page is the one shown.
  auto* spinner = Gtk::make_managed<LoadingSpinner>();
  if (spinnerName) spinner->set_name(spinnerName);
  spinner->set_size_request(32, 32);
  spinner->set_halign(Gtk::ALIGN_CENTER);
  spinner->set_valign(Gtk::ALIGN_CENTER);
  stack.add(*spinner, "loading");
  error = Gtk::make_managed<Gtk::Label>();
  if (errorName) error->set_name(errorName);
  error->set_line_wrap(true);
  stack.add(*error, "error");
}

Gtk::Stack* loadingStack(Gtk::Widget& content, Gtk::Label*& error) {
  auto* stack = Gtk::make_managed<Gtk::Stack>();
  addLoadingAndError(*stack, error);
  stack->add(content, "content");
  return stack;
}

namespace {

// A stack ignores a child that is not shown yet: a page filled before its screen's first show_all would
// otherwise stay on the spinner until its lists change again.
void showPage(Gtk::Stack& stack, const char* name) {
  if (Gtk::Widget* page = stack.get_child_by_name(name)) page->show();
  stack.set_visible_child(name);
}

}  // namespace

bool showLoadState(Gtk::Stack& stack, Gtk::Label& error, const PageLoadState& state) {
  switch (state.kind) {
    case PageLoadState::Kind::loading: showPage(stack, "loading"); return false;
    case PageLoadState::Kind::error:
      error.set_text(state.message);
      showPage(stack, "error");
      return false;
    case PageLoadState::Kind::content: showPage(stack, "content"); return true;
  }
  return false;
}

Gtk::Label* wrappedLabel(const std::string& text, const char* styleClass) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  l->set_line_wrap(true);
  if (styleClass) l->get_style_context()->add_class(styleClass);
  return l;
}

Gtk::Button* iconButton(const char* icon, const std::string& tooltip, const std::string& name) {
  auto* b = Gtk::make_managed<Gtk::Button>();
  b->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  b->set_relief(Gtk::RELIEF_NONE);
  b->set_tooltip_text(tooltip);
  b->get_accessible()->set_name(tooltip);  // an icon alone names nothing for a screen reader
  b->set_name(name);
  b->set_valign(Gtk::ALIGN_CENTER);
  return b;
}

Gtk::Box* iconHeading(const char* icon, const std::string& text) {
  auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  heading->pack_start(*image, Gtk::PACK_SHRINK);
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_markup("<b>" + Glib::Markup::escape_text(text) + "</b>");
  heading->pack_start(*label, Gtk::PACK_SHRINK);
  return heading;
}

void destroyChildren(Gtk::Box& box) {
  for (Gtk::Widget* child : box.get_children()) gtk_widget_destroy(child->gobj());
}

Gtk::Box* paddedCard(const char* styleClass, int padding, Gtk::Box*& inner) {
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  card->get_style_context()->add_class(styleClass);
  inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  inner->set_margin_start(padding);
  inner->set_margin_end(padding);
  inner->set_margin_top(padding);
  inner->set_margin_bottom(padding);
  card->pack_start(*inner, Gtk::PACK_EXPAND_WIDGET);
  return card;
}

Gtk::Box* titledDialogCard(const std::string& title, Gtk::Box*& inner) {
  Gtk::Box* frame = paddedCard("dialog-card", 24, inner);
  frame->set_size_request(420, -1);
  auto* heading = Gtk::make_managed<Gtk::Label>();
  heading->set_markup("<big><b>" + Glib::Markup::escape_text(title) + "</b></big>");
  heading->set_xalign(0);
  inner->pack_start(*heading, Gtk::PACK_SHRINK);
  return frame;
}

std::pair<Gtk::Button*, Gtk::Button*> dialogButtons(Gtk::Box& card, const std::string& cancel, const char* cancelName,
                                                    const std::string& save, const char* saveName) {
  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  actions->set_halign(Gtk::ALIGN_END);
  actions->set_margin_top(12);
  auto* cancelButton = Gtk::make_managed<Gtk::Button>(cancel);
  cancelButton->set_name(cancelName);
  cancelButton->get_style_context()->add_class("text");
  auto* saveButton = Gtk::make_managed<Gtk::Button>(save);
  saveButton->set_name(saveName);
  saveButton->get_style_context()->add_class("filled");
  actions->pack_start(*cancelButton, Gtk::PACK_SHRINK);
  actions->pack_start(*saveButton, Gtk::PACK_SHRINK);
  card.pack_start(*actions, Gtk::PACK_SHRINK);
  return {cancelButton, saveButton};
}

ActionScreen actionScreenOf(WidgetLiveness liveness) {
  return {[liveness] { return liveness.mounted(); },
          [liveness](AppToastVariant variant, std::string text) {
            Gtk::Widget* widget = liveness.widget();
            if (!widget) return;
            if (variant == AppToastVariant::error)
              AppToast::error(*widget, std::move(text));
            else if (variant == AppToastVariant::success)
              AppToast::success(*widget, std::move(text));
            else
              AppToast::info(*widget, std::move(text));
          }};
}

std::unique_ptr<Gtk::Window> modalDialog(Gtk::Widget& owner, const std::string& name, const std::string& title,
                                         std::function<void()> close) {
  auto dialog = std::make_unique<Gtk::Window>();
  dialog->set_name(name);
  dialog->set_title(title);
  dialog->set_decorated(false);
  dialog->set_modal(true);
  dialog->set_resizable(false);
  dialog->set_skip_taskbar_hint(true);
  dialog->set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  setDialogParent(*dialog, owner, DialogPlacement::centredOnParent);
  auto closeSoon = std::make_shared<std::function<void()>>(std::move(close));
  dialog->signal_delete_event().connect([closeSoon](GdkEventAny*) {
    Glib::signal_idle().connect_once(*closeSoon);
    return true;
  });
  // Escape cancels, as in every dialog; after the focused field had its turn (a search field clears).
  dialog->signal_key_press_event().connect(
      [closeSoon](GdkEventKey* event) {
        constexpr auto kModifiers = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK;
        if (event->keyval != GDK_KEY_Escape || (event->state & kModifiers)) return false;
        Glib::signal_idle().connect_once(*closeSoon);
        return true;
      },
      true);
  return dialog;
}

void closeDialogLater(std::unique_ptr<Gtk::Window>& dialog) {
  if (!dialog) return;
  std::shared_ptr<Gtk::Window> closing = std::move(dialog);
  closing->hide();
  Glib::signal_idle().connect_once([closing] {});
}

}  // namespace tovra
