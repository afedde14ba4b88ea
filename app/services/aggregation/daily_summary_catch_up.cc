#include "app/services/aggregation/daily_summary_catch_up.h"

#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/async/spawn.h"
#include "app/core/log/log_failure.h"
#include "app/models/daily_summary.h"
#include "app/services/aggregation/block_upload_days.h"
#include "app/store/app_repository.h"

namespace tovra {

std::shared_ptr<DailySummaryCatchUp> DailySummaryCatchUp::create(std::shared_ptr<AppRepository> repository,
                                                                 std::function<void()> refreshed) {
  std::shared_ptr<DailySummaryCatchUp> self(new DailySummaryCatchUp(std::move(repository), std::move(refreshed)));
  std::weak_ptr<DailySummaryCatchUp> weak = self;
  self->_subscription = self->_repository->uploadQueue().queuedSends().listen([weak](const HttpJobs::QueuedSend& send) {
    if (auto alive = weak.lock()) alive->_onQueuedSend(send);
  });
  return self;
}

DailySummaryCatchUp::DailySummaryCatchUp(std::shared_ptr<AppRepository> repository, std::function<void()> refreshed)
    : _repository(std::move(repository)), _refreshed(std::move(refreshed)) {}

void DailySummaryCatchUp::_onQueuedSend(const HttpJobs::QueuedSend& send) {
  if (!isBlockUpload(send.job)) return;
  if (send.delivered) _summaryIds.merge(summaryIdsOfBlockUpload(send.job));
  // A job that failed may still have been the last one waiting (set aside): look at the queue either way.
  if (_checking) {
    _checkAgain = true;
    return;
  }
  _checking = true;
  spawn(_catchUp(shared_from_this()), kTag);
}

Task<void> DailySummaryCatchUp::_catchUp(std::shared_ptr<DailySummaryCatchUp> self) {
  do {
    self->_checkAgain = false;
    if (self->_summaryIds.empty()) continue;
    Captured<bool> waiting = co_await captureFailure(self->_repository->uploadQueue().waitsToWrite(blockRowTables()));
    if (waiting.failure) logFailure(kTag, "Could not look at the upload queue", waiting.failure);
    if (waiting.failure || *waiting.value) continue;

    std::set<std::string> ids = std::exchange(self->_summaryIds, {});
    if (AppRepository::shouldBypassRemoteRead(models::RecordType::DailySummary)) continue;
    bool read = false;
    for (const std::string& id : ids) {
      // Waits for the backend's row, so the refresh below shows it.
      auto reread = self->_repository->get<models::DailySummary>(RecordQuery::whereEquals("id", id), ReadPolicy::awaitRemote);
      Captured<std::vector<models::DailySummary>> summary = co_await captureFailure(std::move(reread));
      if (summary.failure) {
        logFailure(kTag, "Could not read a day's summary again", summary.failure);
        self->_summaryIds.insert(id);
      } else {
        read = true;
      }
    }
    if (read && self->_refreshed) self->_refreshed();
  } while (self->_checkAgain);
  self->_checking = false;
}

}  // namespace tovra
