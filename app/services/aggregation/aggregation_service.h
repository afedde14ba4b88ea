// AggregationService: turns one user's app sessions of one local day into 15-minute block statistics:
// seconds and context switches per category, seconds per application and web domain, seconds per
// project. Blocks are aligned to the epoch and named by their start in UTC, and every row's id is a
// name-based UUID of user, block and key, so each device computes the same id for the same row.
//
//   co_await aggregation.rebuildDay(repository, preferences, userId, session.startTime);
//
// A day's rebuild covers its blocks and those after midnight that its last sessions reach. Every
// covered block is recomputed from all the user's sessions that overlap it, whichever day they started
// on, so a block's rows are the same whichever day is rebuilt last. A rebuild compares what it computed
// with the rows stored for the covered blocks and writes only what changed. Rows of a block still
// running stay in the local database; rows of ended blocks go through the repository's upsert (which
// uploads them under cloud sync) once, and again only when their values change or their key has
// dropped out of "synced_hours" (kept 10 days). A stored value is lowered, or a stored row deleted,
// only when the block's fresh total is not less than the stored total, or when the row belongs to a
// session the caller has just deleted: missing local sessions never eat uploaded time.
//
// Two rebuilds of one user and day never run at once: a second one returns at once, unless it carries
// removed sessions, in which case it waits for the first. UI thread only.
//
// A value is a handle: its copies share one set of synced hours and one set of rebuild locks, and a
// rebuild keeps them alive until it ends. The provider graph holds the app's one (start-up hands it
// the one its repair of open sessions used), so every rebuild of the run shares it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/time/date_time.h"
#include "app/models/app_session.h"
#include "app/services/aggregation/day_rebuild_locks.h"
#include "app/services/aggregation/synced_hours.h"

namespace tovra {

class AppRepository;
class PreferencesStore;

class AggregationService {
 public:
  static constexpr const char* kTag = "AggregationService";
  // Row keys of ended blocks handed to the repository's upsert.
  static constexpr const char* kSyncedHoursKey = SyncedHours::kPreferenceKey;

  AggregationService();

  // Rebuilds the blocks of the local day holding `day` for `userId`. `removedSessions` are sessions the
  // caller has just deleted from the store: their time still counts towards the block totals, so the
  // rows they fed may go down. Never fails: errors are logged and the rows written so far stay.
  // The repository and the preferences store must outlive the call.
  Task<void> rebuildDay(AppRepository& repository, PreferencesStore& preferences, std::string userId, DateTime day,
                        std::vector<models::AppSession> removedSessions = {}) const;

  // What the rebuilds share.
  struct State {
    SyncedHours synced;
    DayRebuildLocks locks;
  };

 private:
  std::shared_ptr<State> _state;
};

}  // namespace tovra
