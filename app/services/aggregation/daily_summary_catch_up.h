// DailySummaryCatchUp: the backend writes a day's summary from the block rows uploaded for that day, so
// a summary read while some of the day's blocks are still going up is half computed (a day spent offline
// reads as all focus). This follows what goes up: it notes the days of the block rows delivered, sent at
// once or after waiting in the upload queue, and once block sends have been quiet for kQuiet and no
// block upload is left waiting, reads those days' summaries again, waiting for the backend's rows, and
// calls `refreshed` once. A rebuild of many days (a rule change, a pull to refresh) sends its rows one
// after another with nothing waiting between two of them: the quiet wait makes it one look after its
// last row, not one per row, whoever started it. Every send of a block job, delivered or not, restarts
// the wait: one refused and set aside, or one whose write superseded the job that waited, may have been
// the last one. One look at a time; sends during a look share the next.
//
// An upload that sends many blocks one after another and may pause longer than kQuiet between two of
// them (the start's upload of the hours not yet sent, beside the rest of the start's work) also holds the
// reads while it runs; the last hold to go starts the quiet wait.
//
//   auto catchUp = DailySummaryCatchUp::create(repository, [&] { refreshCounter.triggerRefresh(); });
//   std::shared_ptr<void> hold = catchUp->holdReads();  // kept by the upload's tasks until they end
//
// The noted days live in `noted`: handed to the catch-up over a repository taken anew (a reset of the
// local data), they are read there at once unless a block waits. While summaries stay on this device
// (an offline mode) nothing is read and the noted days are dropped. A read that fails is logged and its
// day is read again at the next look. Timers run on the Scheduler current at creation. UI thread only; a
// look in progress keeps the object alive.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/core/async/scheduler.h"
#include "app/core/async/serial_flight.h"
#include "app/core/async/stream.h"
#include "app/core/async/task.h"
#include "app/store/offline/http_jobs.h"

namespace tovra {

class AppRepository;

class DailySummaryCatchUp : public std::enable_shared_from_this<DailySummaryCatchUp> {
 public:
  static constexpr const char* kTag = "DailySummaryCatchUp";
  // The ids of the summaries of the days whose blocks went up since they were last read.
  using NotedDays = std::set<std::string>;
  // How long block sends stay quiet before the noted days are read: longer than the gaps between the
  // rows of one rebuild, short enough that the screens catch up soon after it.
  static constexpr Duration kQuiet = std::chrono::seconds(3);

  // Follows the repository's upload queue from now on; looks at once when `noted` already holds days.
  static std::shared_ptr<DailySummaryCatchUp> create(std::shared_ptr<AppRepository> repository,
                                                     std::function<void()> refreshed,
                                                     std::shared_ptr<NotedDays> noted = std::make_shared<NotedDays>());

  // Days are noted but not read until the handle and all its copies are gone and kQuiet has passed
  // since. Holds may overlap.
  std::shared_ptr<void> holdReads();

  ~DailySummaryCatchUp();
  DailySummaryCatchUp(const DailySummaryCatchUp&) = delete;
  DailySummaryCatchUp& operator=(const DailySummaryCatchUp&) = delete;

 private:
  DailySummaryCatchUp(std::shared_ptr<AppRepository> repository, std::function<void()> refreshed,
                      std::shared_ptr<NotedDays> noted);
  void _onSend(const HttpJobs::Send& send);
  // Looks once nothing has restarted the wait for kQuiet.
  void _lookWhenQuiet();
  void _look();
  static Task<void> _catchUp(std::shared_ptr<DailySummaryCatchUp> self);

  std::shared_ptr<AppRepository> _repository;
  std::function<void()> _refreshed;
  std::shared_ptr<NotedDays> _noted;
  int _holds = 0;
  Scheduler* _scheduler;
  std::optional<Scheduler::TimerId> _quiet;  // pending while block sends are not yet quiet
  SerialFlight<void> _looks;
  Stream<HttpJobs::Send>::Subscription _subscription;
};

}  // namespace tovra
