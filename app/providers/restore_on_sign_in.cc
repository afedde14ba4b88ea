#include "app/providers/restore_on_sign_in.h"

#include <exception>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/log_failure.h"
#include "app/providers/backup_providers.h"
#include "app/providers/repository_reopen.h"
#include "app/providers/restore_at_start_notice.h"
#include "app/services/backup/backup_service.h"
#include "app/store/app_repository.h"

namespace tovra {

using Kind = PendingRestoreOutcome::Kind;

Task<void> RestoreOnSignIn::settled() {
  if (!_flight.inFlight()) co_return;
  // Joins the flight in progress: the work handed here never runs. The flight logs its own failure; one
  // abandoned with the graph must not stop the first frame's tracking or the sign-in's work either.
  Task<void> joined = _flight.run([]() -> Task<void> { co_return; });
  const std::exception_ptr ignored = co_await captureFailure(std::move(joined));
  (void)ignored;
  // A cache clear asked for meanwhile replaces the records again.
  co_await reopeningsDone();
}

Task<void> RestoreOnSignIn::settle(std::optional<std::string> userId) {
  // A quit may drop the graph's hold while an earlier event's settling runs.
  std::shared_ptr<RestoreOnSignIn> self = shared_from_this();
  co_await settled();
  auto work = [ref = _ref, userId] { return _settle(ref, userId); };
  Task<void> settling = _flight.run(std::move(work));
  const std::exception_ptr failure = co_await captureFailure(std::move(settling));
  logFailure(kTag, "Could not settle the staged backup restore", failure);
}

Task<void> RestoreOnSignIn::_settle(Ref ref, std::optional<std::string> userId) {
  if (!ref.mounted()) co_return;
  std::shared_ptr<BackupService> backup = ref.read(backupServiceProvider);
  bool staysStaged = false;
  if (userId) staysStaged = co_await backup->discardStagedRestoreUnlessOwnedBy(userId);
  else staysStaged = co_await backup->restoreStaged();  // a sign-out keeps it for its account
  if (!ref.mounted()) co_return;
  StateController<Kind>& notice = ref.read(restoreNoticeProvider.notifier());
  const bool waited = restoreWaitsForItsAccount(notice.state());
  if (!staysStaged) {
    if (waited) notice.set(Kind::none);  // another account's: nothing waits any more
    co_return;
  }
  if (!userId) {
    // Asked for while signed in (the user was told to restart): it now waits for its account's sign-in.
    // One the start postponed stays with the next start.
    if (!waited && ref.read(restoreAtStartProvider) != Kind::postponed) notice.set(Kind::awaitingOwner);
    co_return;
  }
  if (!waited) co_return;

  AppLogger::info(kTag, "The staged backup restore's account signed in; restoring it now.");
  co_await reopenRepository(ref, [](std::shared_ptr<AppRepository> repository) { return repository->close(); });
}

const Provider<std::shared_ptr<RestoreOnSignIn>> restoreOnSignInProvider(
    [](Ref& ref) { return std::make_shared<RestoreOnSignIn>(ref); }, {.name = "restoreOnSignInProvider"});
const Provider<std::shared_ptr<Kind>> restoreSwapOutcomeProvider([](Ref&) { return std::make_shared<Kind>(Kind::none); },
                                                                  {.name = "restoreSwapOutcomeProvider"});

}  // namespace tovra
