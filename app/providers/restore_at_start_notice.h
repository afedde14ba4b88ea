// What a start tells of the restore it was to apply: one that waits because another copy of Tovra held
// the records database (at every start while it waits), or one whose file failed its check. Once a
// start: the dashboard shell gives it at its first frame and marks it given here, for the shells a
// sign-in makes later.
#pragma once

#include <optional>

#include "app/platform/state/provider.h"
#include "app/platform/state/state_provider.h"
#include "app/services/backup/pending_restore.h"
#include "app/services/shell/toast_presenter.h"

namespace tovra {

// What the start's swap did with a staged restore; start-up overrides it (none otherwise).
extern const Provider<PendingRestoreOutcome::Kind> restoreAtStartProvider;
extern const StateProvider<bool> restoreAtStartNoticeGivenProvider;

// The toast for that outcome, or none when there is nothing to tell.
std::optional<ToastRequest> restoreAtStartNotice(PendingRestoreOutcome::Kind kind);

}  // namespace tovra
