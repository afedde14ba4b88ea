// localDataResetProvider: clearing the local databases from the data settings page.
//
// The clearing empties the repository (queue stopped, both databases closed and deleted), configures a
// new one (a pending backup restore is applied there), then makes every reader take the new instance
// and refreshes the screens. The switch to the new instance happens whether or not the dialog that
// asked is still open, and also when the clearing failed part-way (the files left in place are opened
// again), so no reader keeps the closed repository. Tracking that ran before runs after it, over the new
// records (the running session is ended in the old ones first). A second request while one runs joins
// it; one while a sign-in's restore reopens the records waits for it (reopenRepository). Failures reach
// the caller; one of resuming tracking is only logged.
#pragma once

#include <memory>

#include "app/core/async/single_flight.h"
#include "app/core/async/task.h"
#include "app/platform/state/provider.h"
#include "app/platform/state/ref.h"

namespace tovra {

class LocalDataReset {
 public:
  explicit LocalDataReset(Ref ref) : _ref(std::move(ref)) {}

  Task<void> clear();
  bool running() const { return _flight.inFlight(); }

 private:
  static Task<void> _clear(Ref ref);

  Ref _ref;
  SingleFlight<> _flight;
};

// Kept for the container's life; watches nothing.
extern const Provider<std::shared_ptr<LocalDataReset>> localDataResetProvider;

}  // namespace tovra
