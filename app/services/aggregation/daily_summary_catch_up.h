// DailySummaryCatchUp: the backend writes a day's summary from the block rows uploaded for that day, so
// a summary read while some of the day's blocks still wait in the upload queue is half computed (a day
// spent offline reads as all focus). This follows the queue: it notes the days of the block rows that
// waited there and went up, and once no block upload is left waiting, reads those days' summaries again,
// waiting for the backend's rows, and calls `refreshed` once. One catch-up per drain, not per job.
//
//   auto catchUp = DailySummaryCatchUp::create(repository, [&] { refreshCounter.triggerRefresh(); });
//
// While summaries stay on this device (an offline mode) nothing is read and the noted days are dropped.
// A read that fails is logged and its day is read again at the next drain. UI thread only; a catch-up in
// progress keeps the object alive.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "app/core/async/stream.h"
#include "app/core/async/task.h"
#include "app/store/offline/http_jobs.h"

namespace tovra {

class AppRepository;

class DailySummaryCatchUp : public std::enable_shared_from_this<DailySummaryCatchUp> {
 public:
  static constexpr const char* kTag = "DailySummaryCatchUp";

  // Follows the repository's upload queue from now on.
  static std::shared_ptr<DailySummaryCatchUp> create(std::shared_ptr<AppRepository> repository,
                                                     std::function<void()> refreshed);

  DailySummaryCatchUp(const DailySummaryCatchUp&) = delete;
  DailySummaryCatchUp& operator=(const DailySummaryCatchUp&) = delete;

 private:
  DailySummaryCatchUp(std::shared_ptr<AppRepository> repository, std::function<void()> refreshed);
  void _onQueuedSend(const HttpJobs::QueuedSend& send);
  static Task<void> _catchUp(std::shared_ptr<DailySummaryCatchUp> self);

  std::shared_ptr<AppRepository> _repository;
  std::function<void()> _refreshed;
  std::set<std::string> _summaryIds;  // of the days whose blocks went up since the last catch-up
  bool _checking = false;
  bool _checkAgain = false;  // a block job was sent while the queue was being looked at
  Stream<HttpJobs::QueuedSend>::Subscription _subscription;
};

}  // namespace tovra
