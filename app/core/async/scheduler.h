// Time and timers for the UI thread. Every "now" in the app comes from here, so tests can pin it.
//
// One Scheduler is current for the process: the GLib one in the app, a VirtualScheduler in tests
// (installed with ScopedScheduler). Timer callbacks run on the UI thread.
// Process-wide because every layer reads "now", before any provider graph exists and after it goes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace tovra {

using Duration = std::chrono::microseconds;

class Scheduler {
 public:
  using TimerId = std::uint64_t;

  virtual ~Scheduler() = default;

  // Microseconds since the Unix epoch.
  virtual std::int64_t nowMicros() const = 0;
  // Runs `fn` once after `delay` (never synchronously). Returns an id for cancel().
  virtual TimerId schedule(Duration delay, std::function<void()> fn) = 0;
  // Cancels a timer that has not fired; unknown or fired ids are ignored.
  virtual void cancel(TimerId id) = 0;

  static Scheduler& current();
  static void setCurrent(Scheduler* scheduler);  // nullptr restores the GLib scheduler
};

// The real scheduler: wall-clock time and GLib timeouts on the default main context.
class GLibScheduler final : public Scheduler {
 public:
  std::int64_t nowMicros() const override;
  TimerId schedule(Duration delay, std::function<void()> fn) override;
  void cancel(TimerId id) override;
};

// Installs a scheduler for the lifetime of this object (tests).
class ScopedScheduler {
 public:
  explicit ScopedScheduler(Scheduler& s) : _previous(&Scheduler::current()) { Scheduler::setCurrent(&s); }
  ~ScopedScheduler() { Scheduler::setCurrent(_previous); }
  ScopedScheduler(const ScopedScheduler&) = delete;
  ScopedScheduler& operator=(const ScopedScheduler&) = delete;

 private:
  Scheduler* _previous;
};

// Calls `fn` every `interval` on the current scheduler until stopped or destroyed.
class PeriodicTimer {
 public:
  PeriodicTimer() = default;
  PeriodicTimer(Duration interval, std::function<void()> fn);
  ~PeriodicTimer() { stop(); }
  PeriodicTimer(PeriodicTimer&& other) noexcept;
  PeriodicTimer& operator=(PeriodicTimer&& other) noexcept;
  PeriodicTimer(const PeriodicTimer&) = delete;
  PeriodicTimer& operator=(const PeriodicTimer&) = delete;

  bool active() const noexcept { return static_cast<bool>(_state); }
  void stop();

 private:
  struct State;
  static void _arm(const std::shared_ptr<State>& state);
  std::shared_ptr<State> _state;
};

}  // namespace tovra
