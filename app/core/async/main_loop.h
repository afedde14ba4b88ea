// The UI thread's loop: posting work to it from any thread, and counting outside work in flight.
#pragma once

#include <atomic>
#include <functional>

namespace tovra {

// Runs `fn` on the UI thread's GLib main context at the next iteration. Safe from any thread.
void postToMain(std::function<void()> fn);

// Counts work that will later post back to the UI thread (worker jobs, HTTP requests, database calls).
// The virtual scheduler only jumps ahead in time while nothing is in flight, so that a test never
// skips past a reply that is still on its way. The count is process-wide, as the one loop is.
class PendingWork {
 public:
  PendingWork() noexcept;
  ~PendingWork();
  PendingWork(PendingWork&& other) noexcept;
  PendingWork& operator=(PendingWork&& other) noexcept;
  PendingWork(const PendingWork&) = delete;
  PendingWork& operator=(const PendingWork&) = delete;

  void release() noexcept;
  static int inFlight() noexcept;

 private:
  bool _held;
};

}  // namespace tovra
