#include "app/services/auth/email_auth_form_controller.h"

#include <cctype>
#include <exception>

#include "app/core/async/capture_failure.h"
#include "app/core/log/error_text.h"
#include "app/platform/backend/backend_auth.h"
#include "app/platform/backend/backend_errors.h"
#include "app/services/auth/password_rules.h"

namespace tovra {

namespace {

std::string trimmed(std::string_view text) {
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

Task<void> request(EmailAuthFormController::Backend backend, EmailAuthMode mode, std::string email,
                   std::string password, std::string redirectTo) {
  switch (mode) {
    case EmailAuthMode::signIn:
      co_await backend.signIn(std::move(email), std::move(password));
      break;
    case EmailAuthMode::signUp:
      co_await backend.signUp(std::move(email), std::move(password), std::move(redirectTo));
      break;
    case EmailAuthMode::recovery:
      co_await backend.resetPassword(std::move(email), std::move(redirectTo));
      break;
  }
}

}  // namespace

bool isValidEmailAddress(std::string_view address) {
  const std::string text = trimmed(address);
  const auto at = text.find('@');
  if (at == std::string::npos || at == 0 || text.find('@', at + 1) != std::string::npos) return false;
  for (unsigned char c : text)
    if (std::isspace(c) || std::iscntrl(c)) return false;
  const std::string_view host = std::string_view(text).substr(at + 1);
  const auto dot = host.rfind('.');
  if (host.empty() || dot == std::string_view::npos || dot + 1 == host.size()) return false;
  // Every label of the host has something in it.
  return host.front() != '.' && host.find("..") == std::string_view::npos;
}

EmailAuthFormController::Backend EmailAuthFormController::backendOf(BackendAuth& auth) {
  BackendAuth* client = &auth;
  Backend backend;
  backend.signIn = [client](std::string email, std::string password) -> Task<void> {
    co_await client->signInWithPassword(std::move(email), std::move(password));
  };
  backend.signUp = [client](std::string email, std::string password, std::string redirectTo) -> Task<void> {
    co_await client->signUp(std::move(email), std::move(password), std::move(redirectTo));
  };
  backend.resetPassword = [client](std::string email, std::string redirectTo) -> Task<void> {
    co_await client->resetPasswordForEmail(std::move(email), std::move(redirectTo));
  };
  return backend;
}

std::shared_ptr<EmailAuthFormController> EmailAuthFormController::create(Backend backend, std::string redirectTo,
                                                                         std::function<void()> onSignedUp) {
  return std::shared_ptr<EmailAuthFormController>(
      new EmailAuthFormController(std::move(backend), std::move(redirectTo), std::move(onSignedUp)));
}

void EmailAuthFormController::toggleSignInSignUp() {
  if (_state.mode == EmailAuthMode::recovery) return;
  _switchTo(_state.mode == EmailAuthMode::signIn ? EmailAuthMode::signUp : EmailAuthMode::signIn);
  if (_listener.modeSwitched) _listener.modeSwitched(_state.mode == EmailAuthMode::signIn);
}

void EmailAuthFormController::enterRecovery() {
  if (_state.mode == EmailAuthMode::signIn) _switchTo(EmailAuthMode::recovery);
}

void EmailAuthFormController::leaveRecovery() {
  if (_state.mode == EmailAuthMode::recovery) _switchTo(EmailAuthMode::signIn);
}

void EmailAuthFormController::_switchTo(EmailAuthMode mode) {
  _state.mode = mode;
  _state.emailError.reset();
  _state.passwordError.reset();
  _state.message.reset();
  _passwordTouched = false;
  _changed();
}

void EmailAuthFormController::passwordEdited(std::string_view password) {
  _passwordTouched = true;
  _state.passwordError = validatePassword(password, signingIn());
  _changed();
}

Task<void> EmailAuthFormController::submit(std::string email, std::string password) {
  if (_state.busy) co_return;
  const EmailAuthMode mode = _state.mode;
  _state.emailError = isValidEmailAddress(email) ? std::nullopt : std::optional<std::string>(email_auth_texts::kInvalidEmail);
  _state.passwordError = mode == EmailAuthMode::recovery ? std::nullopt : validatePassword(password, signingIn());
  _state.message.reset();
  if (_state.emailError || _state.passwordError) {
    _changed();
    co_return;
  }
  co_await _send(shared_from_this(), mode, trimmed(email), trimmed(password));
}

Task<void> EmailAuthFormController::_send(std::shared_ptr<EmailAuthFormController> self, EmailAuthMode mode,
                                          std::string email, std::string password) {
  self->_state.busy = true;
  self->_changed();
  const std::exception_ptr failure =
      co_await captureFailure(request(self->_backend, mode, std::move(email), std::move(password), self->_redirectTo));
  self->_state.busy = false;

  if (failure) {
    // The backend's refusals are shown as they stand.
    std::string text = failureIs<AuthError>(failure)
                           ? errorText(failure)
                           : std::string(email_auth_texts::kUnexpectedError) + ": " + errorText(failure);
    self->_state.message = Message{true, std::move(text)};
    self->_changed();
    if (self->_listener.failed) self->_listener.failed();
    co_return;
  }
  if (mode == EmailAuthMode::recovery) {
    self->_switchTo(EmailAuthMode::signIn);
    self->_state.message = Message{false, email_auth_texts::kResetSent};
  }
  self->_changed();
  if (mode == EmailAuthMode::signUp && self->_onSignedUp) self->_onSignedUp();
}

void EmailAuthFormController::_changed() {
  if (_listener.changed) _listener.changed();
}

}  // namespace tovra
