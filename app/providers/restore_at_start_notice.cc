#include "app/providers/restore_at_start_notice.h"

#include <chrono>

#include "app/i18n/locale_settings.h"

namespace tovra {

using Kind = PendingRestoreOutcome::Kind;

const Provider<Kind> restoreAtStartProvider([](Ref&) { return Kind::none; }, {.name = "restoreAtStartProvider"});
const StateProvider<Kind> restoreNoticeProvider([](Ref& ref) { return ref.read(restoreAtStartProvider); },
                                                {.name = "restoreNoticeProvider"});

std::optional<ToastRequest> restoreAtStartNotice(Kind kind) {
  // Longer than other toasts: the user has to act on it, and it says what they are working on.
  constexpr Duration kReadingTime = std::chrono::seconds(12);
  switch (kind) {
    case Kind::applied:
      return infoToast(t().preferences.backup_restore_applied_toast, kReadingTime);
    case Kind::postponed:
      return infoToast(t().preferences.backup_restore_postponed_toast, kReadingTime);
    case Kind::rejected: {
      ToastRequest request = errorToast(t().preferences.backup_restore_rejected_toast);
      request.duration = kReadingTime;
      return request;
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::string> restoreWaitingNotice(Kind kind) {
  switch (kind) {
    case Kind::awaitingOwner:
      return t().preferences.backup_restore_awaiting_account;
    case Kind::ownerUnknown:
      return t().preferences.backup_restore_account_unknown;
    default:
      return std::nullopt;
  }
}

bool restoreWaitsForItsAccount(Kind kind) { return kind == Kind::awaitingOwner || kind == Kind::ownerUnknown; }

}  // namespace tovra
