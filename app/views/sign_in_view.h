// AuthView: the sign-in screen, shown while no backend session exists. E-mail sign-in, sign-up and
// password recovery, sign-in with Google through the browser, and a choice of interface language.
//
// The screen never switches screens itself: a session that begins is noticed by the root view's
// authentication listener. It redraws its translated texts in place when the language changes, so what
// was typed stays.
//
// Widget names: "auth-view", "auth-restore-waiting" (a backup restore that waits for its account to sign
// in), "auth-language-button", "auth-language-name", "auth-language-<code>" (the
// menu's items),
// "auth-card", "auth-or-continue", "auth-google-button", "auth-signup-agreement", and the form's own
// (app/components/email_auth_form.h).
#pragma once

#include <memory>
#include <vector>

#include <gtkmm/overlay.h>

#include "app/platform/state/provider_container.h"
#include "app/providers/auth_view_model.h"

namespace Gtk {
class Label;
class Menu;
class MenuButton;
}  // namespace Gtk

namespace tovra {

class EmailAuthForm;
class SignUpAgreementLabel;

class AuthView : public Gtk::Overlay {
 public:
  // The container must outlive the view.
  explicit AuthView(ProviderContainer& container);
  ~AuthView() override;

  // Where the backend's mails lead back to: the deep-link scheme and "://login-callback".
  static std::string redirectAddress();

  bool signingIn() const { return _signingIn; }
  EmailAuthForm& form() { return *_form; }

 private:
  void _retranslate();
  void _modeSwitched(bool signingIn);
  void _googlePressed();

  ProviderContainer& _container;
  AuthViewModel _model;
  bool _signingIn = true;
  EmailAuthForm* _form = nullptr;
  SignUpAgreementLabel* _agreement = nullptr;
  Gtk::Label* _orContinue = nullptr;
  Gtk::Label* _restoreWaiting = nullptr;
  Gtk::MenuButton* _languageButton = nullptr;
  Gtk::Label* _languageName = nullptr;
  Gtk::Menu* _languageMenu = nullptr;
  std::vector<ProviderSubscription> _subscriptions;
};

// For the root view: a new managed sign-in screen.
Gtk::Widget* makeAuthView(ProviderContainer& container);

}  // namespace tovra
