// RestoreOnSignIn: what a sign-in or a sign-out does with a staged restore.
//
// A sign-in of another account removes it (BackupService). A sign-out keeps it: it then waits for its
// account, as at a start with nobody signed in, and the sign-in screen says so. A sign-in of its own
// account while it waits for one (the start or a sign-out found nobody signed in, or the start could not
// read who was) applies it at once: the repository is reopened over it (reopenRepository, whose configure
// swaps it in with its checks), and the dashboard tells what became of it. A restore the start tried and
// postponed is left to the next start: in the same run it would wait on the other program again.
//
// The sign-in's own work and the dashboard's first frame wait for a settling in progress (settled), so
// nothing tracks into, or reads from, records about to be replaced.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/async/single_flight.h"
#include "app/core/async/task.h"
#include "app/platform/state/provider.h"
#include "app/platform/state/ref.h"
#include "app/services/backup/pending_restore.h"

namespace tovra {

class RestoreOnSignIn : public std::enable_shared_from_this<RestoreOnSignIn> {
 public:
  static constexpr const char* kTag = "RestoreOnSignIn";

  explicit RestoreOnSignIn(Ref ref) : _ref(std::move(ref)) {}

  // After an authentication event: `userId` signed in, or none for a sign-out. Never throws; keeps this
  // object alive while it waits.
  Task<void> settle(std::optional<std::string> userId);
  // Returns once no settling is in progress, however it ended. Never throws.
  Task<void> settled();

 private:
  static Task<void> _settle(Ref ref, std::optional<std::string> userId);

  Ref _ref;
  SingleFlight<> _flight;
};

// Kept for the container's life; watches nothing.
extern const Provider<std::shared_ptr<RestoreOnSignIn>> restoreOnSignInProvider;
// What the repository's last configure did with a staged restore (applied also for one applied earlier
// and not told yet): start-up hands over the one its swap writes at every configure (a fresh none
// otherwise).
extern const Provider<std::shared_ptr<PendingRestoreOutcome::Kind>> restoreSwapOutcomeProvider;

}  // namespace tovra
