#include "app/components/settings/feedback_panel.h"

#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/dialog.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include "app/components/component_style.h"
#include "app/components/dialog_parent.h"
#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/services/settings/feedback_form.h"

namespace tovra {

namespace {

constexpr const char* kCss = R"css(
#feedback-message-frame { border: 1px solid @tovra_divider; border-radius: 8px; padding: 8px; }
#feedback-message-frame.error { border-color: @tovra_error; }
#feedback-error { color: @tovra_error; font-size: 0.9em; }
#feedback-success-icon { color: #2e9e5b; }
.feedback-segment { border-radius: 0; }
)css";

struct FeedbackPanelState : std::enable_shared_from_this<FeedbackPanelState> {
  std::unique_ptr<Gtk::Dialog> dialog;
  std::shared_ptr<FeedbackForm> form = std::make_shared<FeedbackForm>();
  std::shared_ptr<FeedbackService> service;
  Gtk::Box* body = nullptr;
  Gtk::TextView* message = nullptr;
  Gtk::Label* error = nullptr;
  Gtk::Widget* frame = nullptr;
  Gtk::Button* cancel = nullptr;
  Gtk::Button* submit = nullptr;
  bool showingThanks = false;
  std::shared_ptr<FeedbackPanelState> self;

  void buildForm();
  void buildThanks();
  void update();
  void close() {
    if (!dialog) return;
    form->changed = nullptr;
    dialog->hide();
    Glib::signal_idle().connect_once(
        [keep = std::exchange(self, nullptr), d = std::shared_ptr<Gtk::Dialog>(std::move(dialog))] {});
  }
};

void FeedbackPanelState::buildForm() {
  const auto& texts = t().feedback;
  auto* segments = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  segments->get_style_context()->add_class("linked");
  struct Segment { models::FeedbackCategory category; const std::string* label; const char* name; };
  const Segment all[] = {{models::FeedbackCategory::bug, &texts.category_bug, "feedback-category-bug"},
                         {models::FeedbackCategory::idea, &texts.category_idea, "feedback-category-idea"},
                         {models::FeedbackCategory::other, &texts.category_other, "feedback-category-other"}};
  Gtk::RadioButton::Group group;
  std::weak_ptr<FeedbackPanelState> weak = shared_from_this();
  for (const Segment& segment : all) {
    auto* button = Gtk::make_managed<Gtk::RadioButton>(group, *segment.label);
    button->set_mode(false);  // drawn as a segment, not a round radio
    button->set_name(segment.name);
    button->set_active(form->category == segment.category);
    button->set_always_show_image(true);
    button->signal_toggled().connect([weak, button, category = segment.category] {
      auto s = weak.lock();
      if (!s) return;
      if (button->get_active()) s->form->category = category;
      button->set_image_from_icon_name(button->get_active() ? "object-select-symbolic" : "", Gtk::ICON_SIZE_BUTTON);
    });
    if (button->get_active()) button->set_image_from_icon_name("object-select-symbolic", Gtk::ICON_SIZE_BUTTON);
    segments->pack_start(*button, Gtk::PACK_EXPAND_WIDGET);
  }
  body->pack_start(*segments, Gtk::PACK_SHRINK);

  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_name("feedback-message-frame");
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_size_request(-1, 110);  // about five lines
  message = Gtk::make_managed<Gtk::TextView>();
  message->set_name("feedback-message");
  message->set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  message->set_accepts_tab(false);
  message->get_accessible()->set_name(texts.message_hint);
  // The hint, shown while the field is empty.
  auto* hint = Gtk::make_managed<Gtk::Label>(texts.message_hint);
  hint->set_xalign(0);
  hint->set_valign(Gtk::ALIGN_START);
  hint->set_sensitive(false);
  hint->set_no_show_all(true);
  hint->show();
  message->add_child_in_window(*hint, Gtk::TEXT_WINDOW_TEXT, 2, 0);
  message->get_buffer()->signal_changed().connect([this, hint] { hint->set_visible(message->get_buffer()->size() == 0); });
  scroller->add(*message);
  frame = scroller;
  body->pack_start(*scroller, Gtk::PACK_SHRINK);

  error = Gtk::make_managed<Gtk::Label>();
  error->set_name("feedback-error");
  error->set_xalign(0);
  error->set_line_wrap(true);
  error->set_lines(2);
  error->set_ellipsize(Pango::ELLIPSIZE_END);
  error->set_no_show_all(true);
  body->pack_start(*error, Gtk::PACK_SHRINK);

  auto* context = Gtk::make_managed<Gtk::CheckButton>();
  context->set_name("feedback-include-context");
  context->set_active(form->includeContext);
  auto* contextTexts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* contextTitle = Gtk::make_managed<Gtk::Label>(texts.include_context);
  contextTitle->set_xalign(0);
  contextTitle->set_line_wrap(true);
  auto* contextSubtitle = Gtk::make_managed<Gtk::Label>();
  contextSubtitle->set_markup("<small>" + Glib::Markup::escape_text(texts.include_context_subtitle) + "</small>");
  contextSubtitle->set_xalign(0);
  contextSubtitle->set_line_wrap(true);
  contextSubtitle->set_sensitive(false);
  contextTexts->pack_start(*contextTitle, Gtk::PACK_SHRINK);
  contextTexts->pack_start(*contextSubtitle, Gtk::PACK_SHRINK);
  context->add(*contextTexts);
  context->signal_toggled().connect([weak, context] {
    if (auto s = weak.lock()) s->form->includeContext = context->get_active();
  });
  body->pack_start(*context, Gtk::PACK_SHRINK);
}

void FeedbackPanelState::buildThanks() {
  const auto& texts = t().feedback;
  for (Gtk::Widget* child : body->get_children()) gtk_widget_destroy(child->gobj());
  message = nullptr;
  error = nullptr;
  frame = nullptr;
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  box->set_name("feedback-success");
  box->set_margin_top(12);
  box->set_margin_bottom(12);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_name("feedback-success-icon");
  icon->set_from_icon_name("emblem-ok-symbolic", Gtk::ICON_SIZE_DIALOG);
  icon->set_pixel_size(56);
  box->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* title = Gtk::make_managed<Gtk::Label>();
  title->set_markup("<big><b>" + Glib::Markup::escape_text(texts.success_title) + "</b></big>");
  box->pack_start(*title, Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<Gtk::Label>(texts.success_message);
  text->set_justify(Gtk::JUSTIFY_CENTER);
  text->set_line_wrap(true);
  text->set_max_width_chars(48);
  box->pack_start(*text, Gtk::PACK_SHRINK);
  body->pack_start(*box, Gtk::PACK_SHRINK);
  body->show_all();

  cancel->hide();
  submit->set_label(texts.done);
  submit->set_name("feedback-done");
  submit->set_sensitive(true);
}

void FeedbackPanelState::update() {
  if (!dialog) return;
  if (form->submitted()) {
    if (!showingThanks) {
      showingThanks = true;
      buildThanks();
    }
    return;
  }
  cancel->set_sensitive(!form->submitting());
  submit->set_sensitive(!form->submitting());
  const bool failed = form->error().has_value();
  error->set_text(form->error().value_or(""));
  error->set_visible(failed);
  if (failed)
    frame->get_style_context()->add_class("error");
  else
    frame->get_style_context()->remove_class("error");
}

}  // namespace

void openFeedbackPanel(Gtk::Widget& context, std::shared_ptr<FeedbackService> service) {
  installComponentStyle("feedback-panel", kCss);
  const auto& texts = t().feedback;
  auto state = std::make_shared<FeedbackPanelState>();
  state->self = state;
  state->service = std::move(service);
  state->dialog = std::make_unique<Gtk::Dialog>();
  Gtk::Dialog& dialog = *state->dialog;
  dialog.set_name("feedback-panel");
  dialog.set_title(texts.dialog_title);
  dialog.set_modal(true);
  dialog.set_resizable(false);
  setDialogParent(dialog, context);

  auto* content = dialog.get_content_area();
  content->set_spacing(12);
  content->set_border_width(20);
  auto* heading = Gtk::make_managed<Gtk::Label>();
  heading->set_markup("<big><b>" + Glib::Markup::escape_text(texts.dialog_title) + "</b></big>");
  heading->set_xalign(0);
  content->pack_start(*heading, Gtk::PACK_SHRINK);
  state->body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  state->body->set_size_request(420, -1);
  content->pack_start(*state->body, Gtk::PACK_SHRINK);
  state->buildForm();

  state->cancel = Gtk::make_managed<Gtk::Button>(texts.cancel);
  state->cancel->set_name("feedback-cancel");
  state->cancel->get_style_context()->add_class("text");
  state->submit = Gtk::make_managed<Gtk::Button>(texts.submit);
  state->submit->set_name("feedback-submit");
  state->submit->get_style_context()->add_class("filled");
  dialog.add_action_widget(*state->cancel, Gtk::RESPONSE_CANCEL);
  dialog.add_action_widget(*state->submit, Gtk::RESPONSE_NONE);

  std::weak_ptr<FeedbackPanelState> weak = state;
  state->form->changed = [weak] {
    if (auto s = weak.lock()) s->update();
  };
  state->submit->signal_clicked().connect([weak] {
    auto s = weak.lock();
    if (!s || !s->dialog) return;
    if (s->showingThanks) return s->close();
    auto buffer = s->message->get_buffer();
    spawn(s->form->submit(s->service, buffer->get_text()), FeedbackForm::kTag);
  });
  dialog.signal_response().connect([weak](int response) {
    if (response == Gtk::RESPONSE_NONE) return;  // Submit answers through its own handler
    if (auto s = weak.lock()) s->close();
  });
  dialog.show_all();
  state->message->grab_focus();  // the user types at once
  state->update();
}

}  // namespace tovra
