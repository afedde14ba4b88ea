// Toasts: floating one-line messages, one at a time per message host.
//
// ToastPresenter holds the rules; the view that draws toasts (the message host) implements Surface.
// A new toast replaces the shown one at once (toasts do not queue). A toast without an action label
// disappears after its duration; one with an action stays until the action is pressed or another toast
// replaces it. Timers run on the current Scheduler, so tests drive durations in virtual time.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "app/core/async/scheduler.h"

namespace tovra {

enum class AppToastVariant { info, success, error };

struct AppToastStyle {
  const char* iconName;  // a symbolic icon of the desktop's icon theme, drawn white
  std::uint32_t background;  // 0xAARRGGBB
};
AppToastStyle appToastStyle(AppToastVariant variant);

inline constexpr Duration kToastDefaultDuration = std::chrono::seconds(4);
inline constexpr Duration kToastErrorDuration = std::chrono::seconds(6);

struct ToastRequest {
  std::string message;
  std::optional<std::string> actionLabel;
  std::function<void()> onAction;
  Duration duration = kToastDefaultDuration;
  AppToastVariant variant = AppToastVariant::info;

  bool staysUntilActed() const { return actionLabel.has_value(); }
};

// The requests of the shared toast operations.
ToastRequest infoToast(std::string message, Duration duration = kToastDefaultDuration);
ToastRequest successToast(std::string message);
ToastRequest errorToast(std::string message);
// What a toast shown without a view (a connection flow) looks like: error colours, 4 seconds, no action.
ToastRequest globalToast(std::string message);

class ToastPresenter {
 public:
  class Surface {
   public:
    virtual ~Surface() = default;
    virtual void showToast(const ToastRequest& request) = 0;
    virtual void removeToast() = 0;
  };

  explicit ToastPresenter(Surface& surface) : _surface(surface) {}
  ~ToastPresenter();
  ToastPresenter(const ToastPresenter&) = delete;
  ToastPresenter& operator=(const ToastPresenter&) = delete;

  // Removes the shown toast, if any, and shows this one.
  void present(ToastRequest request);
  // The shown toast's action: the toast goes, then its action runs (which may show another toast).
  void pressAction();
  void dismiss();

  const ToastRequest* current() const { return _current ? &*_current : nullptr; }

 private:
  void _cancelTimer();

  Surface& _surface;
  std::optional<ToastRequest> _current;
  Scheduler* _timerScheduler = nullptr;
  Scheduler::TimerId _timer = 0;
};

}  // namespace tovra
