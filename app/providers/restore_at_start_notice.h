// What is told of a staged restore: one applied (at the start, or once its account signed in), one that
// waits because another program held the records database (at every start while it waits), one whose
// file failed its check, and one that waits for its account to sign in (on the sign-in screen, for as
// long as it waits). The dashboard shell tells the first three once, at its first frame or when a later
// reopening of the records sets them, and clears them here, for the shells a sign-in makes later.
#pragma once

#include <optional>
#include <string>

#include "app/platform/state/provider.h"
#include "app/platform/state/state_provider.h"
#include "app/services/backup/pending_restore.h"
#include "app/services/shell/toast_presenter.h"

namespace tovra {

// What the start's swap did with a staged restore; start-up overrides it (none otherwise).
extern const Provider<PendingRestoreOutcome::Kind> restoreAtStartProvider;
// What is still to be told: the start's outcome at first, then what a sign-in made of a restore that
// waited for its account; none once the dashboard told it.
extern const StateProvider<PendingRestoreOutcome::Kind> restoreNoticeProvider;

// The dashboard's toast for that outcome, or none when the dashboard has nothing to tell.
std::optional<ToastRequest> restoreAtStartNotice(PendingRestoreOutcome::Kind kind);
// The sign-in screen's line for a restore that waits for its account to sign in, or none.
std::optional<std::string> restoreWaitingNotice(PendingRestoreOutcome::Kind kind);
// Whether the restore waits for its account: a sign-in of that account applies it.
bool restoreWaitsForItsAccount(PendingRestoreOutcome::Kind kind);

}  // namespace tovra
