// OpenSessionRepair: closes, at start-up, the sessions an earlier run left without an end because the
// process died (a crash, a kill, a power cut) before tracking could end them; and, after the records are
// reopened in a run (a restore swapped in), those the new file holds (a backup taken while one ran).
//
// A session still running when the process died ends at the last moment tracking knew its window was
// in front: the heartbeat's last-seen time when the heartbeat names it (SessionHeartbeat), else its
// start, since nothing later is known of it (files of versions without a heartbeat). Each touched day's
// blocks are rebuilt under the session's own user, whoever is signed in now. Runs before tracking
// starts, so no session of this run is among them. Only the sessions without an end are read (a query
// on the records database's worker), not the whole history. Log lines carry the tag "OpenSessionRepair".
#pragma once

#include "app/core/async/task.h"
#include "app/services/aggregation/aggregation_service.h"

namespace tovra {

class AppRepository;
class PreferencesStore;

class OpenSessionRepair {
 public:
  static constexpr const char* kTag = "OpenSessionRepair";

  OpenSessionRepair() = delete;

  // Closes every stored session without an end, rebuilds their days, then removes the heartbeat.
  // Returns the number of sessions closed. Never fails: a failure is logged, and the heartbeat stays
  // for the next start to try again. The repository and the store must outlive the call.
  static Task<int> run(AppRepository& repository, PreferencesStore& preferences, AggregationService aggregation);
};

}  // namespace tovra
