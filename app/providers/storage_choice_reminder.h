// The reminder a start gives while the storage choice is unknown (lost with an unreadable preferences
// file, and found neither in the upload queue nor on the backend): nothing is uploaded until the user
// chooses, and the toast's action opens Settings → Data, where they do. Once a start: the dashboard
// shell gives it at its first frame and marks it given here, for the shells a sign-in makes later.
#pragma once

#include <functional>

#include "app/platform/state/state_provider.h"
#include "app/services/shell/toast_presenter.h"

namespace tovra {

extern const StateProvider<bool> storageChoiceReminderGivenProvider;

// The toast; `openDataSettings` is its action.
ToastRequest storageChoiceReminder(std::function<void()> openDataSettings);

}  // namespace tovra
