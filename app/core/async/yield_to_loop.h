// Long work on the UI thread in slices: `co_await yieldToLoop()` lets the loop draw and handle input,
// then resumes on the UI thread. TimeSlice says when a slice has run long enough to yield.
//
//   TimeSlice slice;
//   for (auto& item : items) {
//     if (slice.spent()) {
//       co_await yieldToLoop();
//       slice.restart();
//     }
//     judge(item);
//   }
#pragma once

#include <glib.h>

#include <chrono>
#include <coroutine>

namespace tovra {

class YieldAwaiter {
 public:
  YieldAwaiter() = default;
  YieldAwaiter(const YieldAwaiter&) = delete;
  YieldAwaiter& operator=(const YieldAwaiter&) = delete;
  // A coroutine destroyed while waiting must not be resumed later.
  ~YieldAwaiter() {
    if (_source) g_source_remove(_source);
  }

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    _handle = h;
    // Below the redraw's priority, so that a frame is drawn between two slices, not only input handled.
    _source = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &YieldAwaiter::_resume, this, nullptr);
  }
  void await_resume() const noexcept {}

 private:
  static gboolean _resume(gpointer data) {
    auto* self = static_cast<YieldAwaiter*>(data);
    self->_source = 0;
    self->_handle.resume();
    return G_SOURCE_REMOVE;
  }

  std::coroutine_handle<> _handle;
  guint _source = 0;
};

inline YieldAwaiter yieldToLoop() { return YieldAwaiter(); }

// A stretch of work the UI thread may do at once: a few milliseconds, well inside one frame.
class TimeSlice {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kDefault{4};

  explicit TimeSlice(Clock::duration length = kDefault) : _length(length), _start(Clock::now()) {}

  bool spent() const { return Clock::now() - _start >= _length; }
  // A new slice, once the loop has had its turn.
  void restart() { _start = Clock::now(); }

 private:
  Clock::duration _length;
  Clock::time_point _start;
};

}  // namespace tovra
