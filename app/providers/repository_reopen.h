// reopenRepository: the repository replaced under the provider graph, for a clear of the local data and
// for a restore applied once its account signed in.
//
// Tracking that runs is stopped first, so the running session ends in the records it belongs to (the
// user's switch stays as it is). `closeDown` then closes the repository (and does what it must with the
// files); a new one is configured (a staged restore is swapped in there), every reader takes it, the
// screens refresh and tracking that ran runs again. The new repository comes also when `closeDown` failed
// part-way (the files left in place open as they are), so no reader keeps a closed repository; the
// failure then reaches the caller. One of resuming tracking is only logged.
//
// What the new configure did with a staged restore (restoreSwapOutcomeProvider) is then to be told
// (restoreNoticeProvider): applied, postponed, rejected, or still waiting for its account.
//
// Reopenings take turns, each its own, in the order they were asked for: a clear asked for while a
// sign-in's swap runs closes what that swap opened, once it is done, and the other way round.
#pragma once

#include <functional>
#include <memory>

#include "app/core/async/task.h"
#include "app/platform/state/ref.h"

namespace tovra {

class AppRepository;

Task<void> reopenRepository(Ref ref, std::function<Task<void>(std::shared_ptr<AppRepository>)> closeDown);
// Returns once every reopening asked for so far has ended, however it ended. Never throws.
Task<void> reopeningsDone();

}  // namespace tovra
