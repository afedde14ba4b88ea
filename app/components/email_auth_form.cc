#include "app/components/email_auth_form.h"

#include <tuple>

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>

#include "app/components/component_style.h"
#include "app/core/async/spawn.h"

namespace tovra {

namespace {

namespace texts = email_auth_texts;

constexpr const char* kFormCss = R"css(
.email-auth-form entry { min-height: 40px; border-radius: 8px; }
.email-auth-form .field-error { color: @tovra_error; font-size: 0.85em; }
.email-auth-form button.auth-primary { min-height: 40px; border-radius: 8px; font-weight: 600; }
.email-auth-form button.auth-link { padding: 2px 6px; }
.email-auth-form .form-message { border-radius: 8px; padding: 10px 12px; }
.email-auth-form .form-message.error { background-color: alpha(@tovra_error, 0.12); color: @tovra_error; }
.email-auth-form .form-message.info { background-color: alpha(@tovra_primary, 0.12); color: @tovra_text; }
)css";

Gtk::Label* errorLabel(const char* name) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_name(name);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->get_style_context()->add_class("field-error");
  label->set_no_show_all(true);
  return label;
}

Gtk::Button* linkButton(const char* name, const char* text) {
  auto* button = Gtk::make_managed<Gtk::Button>(text);
  button->set_name(name);
  button->get_style_context()->add_class("text");
  button->get_style_context()->add_class("auth-link");
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_halign(Gtk::ALIGN_CENTER);
  button->set_no_show_all(true);
  return button;
}

// A filled button whose text gives way to a small spinner while a request runs.
Gtk::Button* primaryButton(const char* name, const char* spinnerName, Gtk::Label*& label, Gtk::Spinner*& spinner) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  button->get_style_context()->add_class("filled");
  button->get_style_context()->add_class("auth-primary");
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  content->set_halign(Gtk::ALIGN_CENTER);
  label = Gtk::make_managed<Gtk::Label>();
  spinner = Gtk::make_managed<Gtk::Spinner>();
  spinner->set_name(spinnerName);
  spinner->set_size_request(16, 16);
  spinner->set_no_show_all(true);
  content->pack_start(*label, Gtk::PACK_SHRINK);
  content->pack_start(*spinner, Gtk::PACK_SHRINK);
  button->add(*content);
  button->set_no_show_all(true);
  content->show_all();
  return button;
}

void setClass(Gtk::Widget& widget, const char* name, bool on) {
  if (on)
    widget.get_style_context()->add_class(name);
  else
    widget.get_style_context()->remove_class(name);
}

}  // namespace

EmailAuthForm::EmailAuthForm(std::shared_ptr<EmailAuthFormController> controller,
                             EmailAuthFormController::Listener listener)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10), _controller(std::move(controller)), _outer(std::move(listener)) {
  installComponentStyle("email-auth-form", kFormCss);
  set_name("auth-email-form");
  get_style_context()->add_class("email-auth-form");

  _message = Gtk::make_managed<Gtk::Label>();
  _message->set_name("auth-form-message");
  _message->set_xalign(0);
  _message->set_line_wrap(true);
  _message->get_style_context()->add_class("form-message");
  _message->set_no_show_all(true);
  pack_start(*_message, Gtk::PACK_SHRINK);

  _email = Gtk::make_managed<Gtk::Entry>();
  _email->set_name("auth-email-field");
  _email->set_placeholder_text(texts::kEmailHint);
  _email->set_icon_from_icon_name("mail-unread-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  _email->set_input_purpose(Gtk::INPUT_PURPOSE_EMAIL);
  _email->set_activates_default(false);
  _email->signal_activate().connect([this] {
    if (_controller->state().mode == EmailAuthMode::recovery)
      _submit();
    else
      _password->grab_focus();
  });
  pack_start(*_email, Gtk::PACK_SHRINK);
  _emailError = errorLabel("auth-email-error");
  pack_start(*_emailError, Gtk::PACK_SHRINK);

  _passwordRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  _passwordRow->set_no_show_all(true);
  _password = Gtk::make_managed<Gtk::Entry>();
  _password->set_name("auth-password-field");
  _password->set_placeholder_text(texts::kPasswordHint);
  _password->set_icon_from_icon_name("system-lock-screen-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  _password->set_visibility(false);
  _password->set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
  _password->signal_changed().connect([this] { _controller->passwordEdited(_password->get_text().raw()); });
  _password->signal_activate().connect([this] { _submit(); });
  _passwordRow->pack_start(*_password, Gtk::PACK_SHRINK);
  _passwordError = errorLabel("auth-password-error");
  _passwordRow->pack_start(*_passwordError, Gtk::PACK_SHRINK);
  _password->show();
  pack_start(*_passwordRow, Gtk::PACK_SHRINK);

  _submitButton = primaryButton("auth-submit", "auth-submit-spinner", _submitLabel, _spinner);
  _submitButton->signal_clicked().connect([this] { _submit(); });
  _submitButton->set_margin_top(4);
  pack_start(*_submitButton, Gtk::PACK_SHRINK);

  _sendReset = primaryButton("auth-send-reset", "auth-send-reset-spinner", _sendResetLabel, _resetSpinner);
  _sendResetLabel->set_text(texts::kSendReset);
  _sendReset->signal_clicked().connect([this] { _submit(); });
  pack_start(*_sendReset, Gtk::PACK_SHRINK);

  _forgot = linkButton("auth-forgot-password", texts::kForgotPassword);
  _forgot->signal_clicked().connect([this] { _controller->enterRecovery(); });
  pack_start(*_forgot, Gtk::PACK_SHRINK);
  _modeToggle = linkButton("auth-mode-toggle", texts::kToSignUp);
  _modeToggle->signal_clicked().connect([this] { _controller->toggleSignInSignUp(); });
  pack_start(*_modeToggle, Gtk::PACK_SHRINK);
  _backToSignIn = linkButton("auth-back-to-sign-in", texts::kBackToSignIn);
  _backToSignIn->signal_clicked().connect([this] { _controller->leaveRecovery(); });
  pack_start(*_backToSignIn, Gtk::PACK_SHRINK);

  EmailAuthFormController::Listener own;
  own.changed = [this] { _sync(); };
  own.failed = [this] {
    _email->grab_focus();
    if (_outer.failed) _outer.failed();
  };
  own.modeSwitched = _outer.modeSwitched;
  _controller->setListener(std::move(own));

  // The address field has the focus when the screen opens.
  signal_map().connect([this] { _email->grab_focus(); });
  _sync();
}

EmailAuthForm::~EmailAuthForm() { _controller->clearListener(); }

void EmailAuthForm::retranslate() {
  if (_controller->state().passwordError) _controller->passwordEdited(_password->get_text().raw());
}

void EmailAuthForm::_submit() {
  spawn(_controller->submit(_email->get_text().raw(), _password->get_text().raw()), "AuthView");
}

void EmailAuthForm::_sync() {
  const auto& state = _controller->state();
  const bool recovery = state.mode == EmailAuthMode::recovery;

  _message->set_visible(state.message.has_value());
  if (state.message) {
    _message->set_text(state.message->text);
    setClass(*_message, "error", state.message->isError);
    setClass(*_message, "info", !state.message->isError);
  }
  _emailError->set_text(state.emailError.value_or(""));
  _emailError->set_visible(state.emailError.has_value());
  _passwordRow->set_visible(!recovery);
  _passwordError->set_text(state.passwordError.value_or(""));
  _passwordError->set_visible(state.passwordError.has_value());

  _submitButton->set_visible(!recovery);
  _submitLabel->set_text(state.mode == EmailAuthMode::signUp ? texts::kSignUp : texts::kSignIn);
  _sendReset->set_visible(recovery);
  for (auto [button, label, spinner] : {std::tuple{_submitButton, _submitLabel, _spinner},
                                        std::tuple{_sendReset, _sendResetLabel, _resetSpinner}}) {
    button->set_sensitive(!state.busy);
    label->set_visible(!state.busy);
    spinner->set_visible(state.busy);
    if (state.busy)
      spinner->start();
    else
      spinner->stop();
  }

  _forgot->set_visible(state.mode == EmailAuthMode::signIn);
  _modeToggle->set_visible(!recovery);
  _modeToggle->set_label(state.mode == EmailAuthMode::signUp ? texts::kToSignIn : texts::kToSignUp);
  _backToSignIn->set_visible(recovery);
}

}  // namespace tovra
