#include "app/core/async/run_until_complete.h"

#include <glib.h>

#include "app/core/async/main_loop.h"
#include "app/core/async/virtual_scheduler.h"

namespace tovra::detail {

void pumpOnce() {
  if (drainMainContext()) return;
  auto* virtualTime = dynamic_cast<VirtualScheduler*>(&Scheduler::current());
  if (virtualTime && PendingWork::inFlight() == 0) {
    if (virtualTime->fireNext()) return;
    throw std::logic_error("runUntilComplete: the task waits for something that can never happen");
  }
  g_main_context_iteration(g_main_context_default(), TRUE);
}

}  // namespace tovra::detail
