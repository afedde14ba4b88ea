// EmailAuthForm: the e-mail form of the sign-in screen — address and password fields, the submit button,
// the recovery and mode links, and a message bar — drawn over an EmailAuthFormController.
//
// Its texts are fixed English texts in every language, except the password rules' messages.
// Widget names: "auth-email-field", "auth-email-error", "auth-password-field", "auth-password-error",
// "auth-submit", "auth-submit-spinner", "auth-forgot-password", "auth-mode-toggle", "auth-send-reset",
// "auth-back-to-sign-in", "auth-form-message".
#pragma once

#include <memory>

#include <gtkmm/box.h>

#include "app/services/auth/email_auth_form_controller.h"

namespace Gtk {
class Button;
class Entry;
class Label;
class Spinner;
}  // namespace Gtk

namespace tovra {

class EmailAuthForm : public Gtk::Box {
 public:
  // `listener` hears of the form's failures and mode switches while the form exists.
  EmailAuthForm(std::shared_ptr<EmailAuthFormController> controller, EmailAuthFormController::Listener listener);
  ~EmailAuthForm() override;

  EmailAuthFormController& controller() { return *_controller; }
  // The password rules' messages in the current language.
  void retranslate();

 private:
  void _sync();
  void _submit();

  std::shared_ptr<EmailAuthFormController> _controller;
  EmailAuthFormController::Listener _outer;
  Gtk::Label* _message = nullptr;
  Gtk::Entry* _email = nullptr;
  Gtk::Label* _emailError = nullptr;
  Gtk::Box* _passwordRow = nullptr;
  Gtk::Entry* _password = nullptr;
  Gtk::Label* _passwordError = nullptr;
  Gtk::Button* _submitButton = nullptr;
  Gtk::Label* _submitLabel = nullptr;
  Gtk::Spinner* _spinner = nullptr;
  Gtk::Button* _forgot = nullptr;
  Gtk::Button* _modeToggle = nullptr;
  Gtk::Button* _sendReset = nullptr;
  Gtk::Label* _sendResetLabel = nullptr;
  Gtk::Spinner* _resetSpinner = nullptr;
  Gtk::Button* _backToSignIn = nullptr;
};

}  // namespace tovra
