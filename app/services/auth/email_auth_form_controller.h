// EmailAuthFormController: the e-mail form of the sign-in screen without its widgets — its three modes
// (sign in, sign up, password recovery), the checks of both fields, the requests to the backend and the
// messages the form shows about them.
//
// The form's own texts are fixed English texts in every language; only the password rules' messages
// are translated. Requests run to their end when the form goes away (a sign-in replaces the screen while
// its request finishes); the form hears of changes only while a listener is set. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/task.h"

namespace tovra {

class BackendAuth;

enum class EmailAuthMode { signIn, signUp, recovery };

namespace email_auth_texts {
inline constexpr const char* kEmailHint = "Enter your email";
inline constexpr const char* kPasswordHint = "Enter your password";
inline constexpr const char* kInvalidEmail = "Please enter a valid email address";
inline constexpr const char* kSignIn = "Sign In";
inline constexpr const char* kSignUp = "Sign Up";
inline constexpr const char* kForgotPassword = "Forgot your password?";
inline constexpr const char* kToSignUp = "Don't have an account? Sign up";
inline constexpr const char* kToSignIn = "Already have an account? Sign in";
inline constexpr const char* kSendReset = "Send password reset email";
inline constexpr const char* kResetSent = "Password reset email has been sent";
inline constexpr const char* kBackToSignIn = "Back to sign in";
inline constexpr const char* kUnexpectedError = "An unexpected error occurred";
}  // namespace email_auth_texts

// A plausible address: one "@" with something before it, and a host with a dot between non-empty labels;
// no white space. The backend has the last word.
bool isValidEmailAddress(std::string_view address);

class EmailAuthFormController : public std::enable_shared_from_this<EmailAuthFormController> {
 public:
  // The three requests of the form. Failures are thrown: an AuthError's text is shown as it stands.
  struct Backend {
    std::function<Task<void>(std::string email, std::string password)> signIn;
    std::function<Task<void>(std::string email, std::string password, std::string redirectTo)> signUp;
    std::function<Task<void>(std::string email, std::string redirectTo)> resetPassword;
  };
  // `auth` must outlive every request.
  static Backend backendOf(BackendAuth& auth);

  struct Message {
    bool isError = false;
    std::string text;
    friend bool operator==(const Message&, const Message&) = default;
  };

  struct State {
    EmailAuthMode mode = EmailAuthMode::signIn;
    bool busy = false;  // a request is running
    std::optional<std::string> emailError;
    std::optional<std::string> passwordError;
    std::optional<Message> message;
  };

  struct Listener {
    std::function<void()> changed;
    // A request failed; the form puts the focus back on the e-mail field.
    std::function<void()> failed;
    // Sign-in and sign-up traded places; the argument is true for sign-in.
    std::function<void(bool signingIn)> modeSwitched;
  };

  // `redirectTo` is where the backend's mails (confirmation, password reset) lead back to. `onSignedUp`
  // runs after each successful sign-up request (its answer is not used), whether or not a listener is
  // set: a sign-up that starts a session at once replaces the screen before the request returns.
  static std::shared_ptr<EmailAuthFormController> create(Backend backend, std::string redirectTo,
                                                         std::function<void()> onSignedUp = nullptr);

  const State& state() const { return _state; }
  bool signingIn() const { return _state.mode != EmailAuthMode::signUp; }

  void setListener(Listener listener) { _listener = std::move(listener); }
  void clearListener() { _listener = {}; }

  // Sign in <-> sign up; reported through modeSwitched.
  void toggleSignInSignUp();
  void enterRecovery();
  void leaveRecovery();

  // The password as typed: checked against the current mode's rules from its first change on.
  void passwordEdited(std::string_view password);

  // Checks both fields (the address alone in recovery mode); when they pass, sends the request with the
  // address and password trimmed. Nothing while a request runs.
  Task<void> submit(std::string email, std::string password);

 private:
  EmailAuthFormController(Backend backend, std::string redirectTo, std::function<void()> onSignedUp)
      : _backend(std::move(backend)), _redirectTo(std::move(redirectTo)), _onSignedUp(std::move(onSignedUp)) {}

  static Task<void> _send(std::shared_ptr<EmailAuthFormController> self, EmailAuthMode mode, std::string email,
                          std::string password);
  void _switchTo(EmailAuthMode mode);
  void _changed();

  Backend _backend;
  std::string _redirectTo;
  std::function<void()> _onSignedUp;
  State _state;
  bool _passwordTouched = false;
  Listener _listener;
};

}  // namespace tovra
