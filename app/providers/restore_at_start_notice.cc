#include "app/providers/restore_at_start_notice.h"

#include <chrono>

#include "app/i18n/locale_settings.h"

namespace tovra {

const Provider<PendingRestoreOutcome::Kind> restoreAtStartProvider([](Ref&) { return PendingRestoreOutcome::Kind::none; },
                                                                   {.name = "restoreAtStartProvider"});
const StateProvider<bool> restoreAtStartNoticeGivenProvider([](Ref&) { return false; },
                                                            {.name = "restoreAtStartNoticeGivenProvider"});

std::optional<ToastRequest> restoreAtStartNotice(PendingRestoreOutcome::Kind kind) {
  // Longer than other toasts: the user has to act on it, and it says what they are working on.
  constexpr Duration kReadingTime = std::chrono::seconds(12);
  switch (kind) {
    case PendingRestoreOutcome::Kind::postponed:
      return infoToast(t().preferences.backup_restore_postponed_toast, kReadingTime);
    case PendingRestoreOutcome::Kind::rejected: {
      ToastRequest request = errorToast(t().preferences.backup_restore_rejected_toast);
      request.duration = kReadingTime;
      return request;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace tovra
