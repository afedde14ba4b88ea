// DailySummaryCatchUp: the backend writes a day's summary from the block rows uploaded for that day, so
// a summary read while some of the day's blocks are still going up is half computed (a day spent offline
// reads as all focus). This follows what goes up: it notes the days of the block rows delivered, sent at
// once or after waiting in the upload queue, and once no block upload is left waiting, reads those days'
// summaries again, waiting for the backend's rows, and calls `refreshed` once. Every send of a block job,
// delivered or not, looks at the queue: one refused and set aside, or one whose write superseded the
// job that waited, may have been the last one. One look at a time; sends during a look share the next.
//
// An upload that sends many blocks one after another (the start's upload of the hours not yet sent)
// holds the reads while it runs, so that no day is read between two of its blocks; the last hold to go
// looks at the queue.
//
//   auto catchUp = DailySummaryCatchUp::create(repository, [&] { refreshCounter.triggerRefresh(); });
//   std::shared_ptr<void> hold = catchUp->holdReads();  // kept by the upload's tasks until they end
//
// The noted days live in `noted`: handed to the catch-up over a repository taken anew (a reset of the
// local data), they are read there once no block waits. While summaries stay on this device (an offline
// mode) nothing is read and the noted days are dropped. A read that fails is logged and its day is read
// again at the next look. UI thread only; a look in progress keeps the object alive.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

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

  // Follows the repository's upload queue from now on; looks at once when `noted` already holds days.
  static std::shared_ptr<DailySummaryCatchUp> create(std::shared_ptr<AppRepository> repository,
                                                     std::function<void()> refreshed,
                                                     std::shared_ptr<NotedDays> noted = std::make_shared<NotedDays>());

  // Days are noted but not read until the handle and all its copies are gone; then the queue is looked
  // at. Holds may overlap.
  std::shared_ptr<void> holdReads();

  DailySummaryCatchUp(const DailySummaryCatchUp&) = delete;
  DailySummaryCatchUp& operator=(const DailySummaryCatchUp&) = delete;

 private:
  DailySummaryCatchUp(std::shared_ptr<AppRepository> repository, std::function<void()> refreshed,
                      std::shared_ptr<NotedDays> noted);
  void _onSend(const HttpJobs::Send& send);
  void _look();
  static Task<void> _catchUp(std::shared_ptr<DailySummaryCatchUp> self);

  std::shared_ptr<AppRepository> _repository;
  std::function<void()> _refreshed;
  std::shared_ptr<NotedDays> _noted;
  int _holds = 0;
  SerialFlight<void> _looks;
  Stream<HttpJobs::Send>::Subscription _subscription;
};

}  // namespace tovra
