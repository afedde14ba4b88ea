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
                                                                 std::function<void()> refreshed,
                                                                 std::shared_ptr<NotedDays> noted) {
  std::shared_ptr<DailySummaryCatchUp> self(
      new DailySummaryCatchUp(std::move(repository), std::move(refreshed), std::move(noted)));
  std::weak_ptr<DailySummaryCatchUp> weak = self;
  self->_subscription = self->_repository->uploadQueue().sends().listen([weak](const HttpJobs::Send& send) {
    if (auto alive = weak.lock()) alive->_onSend(send);
  });
  if (!self->_noted->empty()) self->_look();
  return self;
}

DailySummaryCatchUp::DailySummaryCatchUp(std::shared_ptr<AppRepository> repository, std::function<void()> refreshed,
                                         std::shared_ptr<NotedDays> noted)
    : _repository(std::move(repository)),
      _refreshed(std::move(refreshed)),
      _noted(std::move(noted)),
      _scheduler(&Scheduler::current()) {}

DailySummaryCatchUp::~DailySummaryCatchUp() {
  if (_quiet) _scheduler->cancel(*_quiet);
}

std::shared_ptr<void> DailySummaryCatchUp::holdReads() {
  ++_holds;
  std::weak_ptr<DailySummaryCatchUp> weak = weak_from_this();
  return std::shared_ptr<void>(nullptr, [weak](void*) {
    if (auto alive = weak.lock())
      if (--alive->_holds == 0) alive->_lookWhenQuiet();
  });
}

void DailySummaryCatchUp::_onSend(const HttpJobs::Send& send) {
  if (!isBlockUpload(send.job)) return;
  if (send.delivered) _noted->merge(summaryIdsOfBlockUpload(send.job));
  _lookWhenQuiet();
}

void DailySummaryCatchUp::_lookWhenQuiet() {
  if (_quiet) _scheduler->cancel(*_quiet);
  std::weak_ptr<DailySummaryCatchUp> weak = weak_from_this();
  _quiet = _scheduler->schedule(kQuiet, [weak] {
    if (auto alive = weak.lock()) {
      alive->_quiet.reset();
      alive->_look();
    }
  });
}

void DailySummaryCatchUp::_look() {
  if (_holds > 0 || _quiet || _noted->empty()) return;
  auto self = shared_from_this();
  spawn(_looks.run([self] { return _catchUp(self); }), kTag);
}

Task<void> DailySummaryCatchUp::_catchUp(std::shared_ptr<DailySummaryCatchUp> self) {
  // A look queued behind the last one may start after new sends: the wait they restarted looks then.
  if (self->_holds > 0 || self->_quiet || self->_noted->empty()) co_return;
  Captured<bool> waiting = co_await captureFailure(self->_repository->uploadQueue().waitsToWrite(blockRowTables()));
  if (waiting.failure) logFailure(kTag, "Could not look at the upload queue", waiting.failure);
  // A hold taken or a send made meanwhile looks again later.
  if (waiting.failure || *waiting.value || self->_holds > 0 || self->_quiet) co_return;

  std::set<std::string> ids = std::exchange(*self->_noted, {});
  if (AppRepository::shouldBypassRemoteRead(models::RecordType::DailySummary)) co_return;
  bool read = false;
  for (const std::string& id : ids) {
    // Waits for the backend's row, so the refresh below shows it.
    auto reread = self->_repository->get<models::DailySummary>(RecordQuery::whereEquals("id", id), ReadPolicy::awaitRemote);
    Captured<std::vector<models::DailySummary>> summary = co_await captureFailure(std::move(reread));
    if (summary.failure) {
      logFailure(kTag, "Could not read a day's summary again", summary.failure);
      self->_noted->insert(id);
    } else {
      read = true;
    }
  }
  if (read && self->_refreshed) self->_refreshed();
}

}  // namespace tovra
