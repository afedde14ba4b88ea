#include "app/services/shell/toast_presenter.h"

#include <utility>

namespace tovra {

AppToastStyle appToastStyle(AppToastVariant variant) {
  switch (variant) {
    case AppToastVariant::success:
      return {"emblem-ok-symbolic", 0xFF2E7D32};
    case AppToastVariant::error:
      return {"dialog-error-symbolic", 0xFFC62828};
    default:
      return {"help-about-symbolic", 0xFF323236};
  }
}

namespace {

ToastRequest toastOf(std::string message, Duration duration, AppToastVariant variant) {
  ToastRequest r;
  r.message = std::move(message);
  r.duration = duration;
  r.variant = variant;
  return r;
}

}  // namespace

ToastRequest infoToast(std::string message, Duration duration) {
  return toastOf(std::move(message), duration, AppToastVariant::info);
}

ToastRequest successToast(std::string message) {
  return toastOf(std::move(message), kToastDefaultDuration, AppToastVariant::success);
}

ToastRequest errorToast(std::string message) {
  return toastOf(std::move(message), kToastErrorDuration, AppToastVariant::error);
}

ToastRequest globalToast(std::string message) {
  return toastOf(std::move(message), kToastDefaultDuration, AppToastVariant::error);
}

ToastPresenter::~ToastPresenter() { _cancelTimer(); }

void ToastPresenter::present(ToastRequest request) {
  dismiss();
  _current = std::move(request);
  _surface.showToast(*_current);
  if (_current->staysUntilActed()) return;
  _timerScheduler = &Scheduler::current();
  _timer = _timerScheduler->schedule(_current->duration, [this] {
    _timer = 0;
    dismiss();
  });
}

void ToastPresenter::pressAction() {
  if (!_current) return;
  auto action = std::move(_current->onAction);
  dismiss();
  if (action) action();
}

void ToastPresenter::dismiss() {
  _cancelTimer();
  if (!_current) return;
  _current.reset();
  _surface.removeToast();
}

void ToastPresenter::_cancelTimer() {
  if (_timer && _timerScheduler) _timerScheduler->cancel(_timer);
  _timer = 0;
}

}  // namespace tovra
