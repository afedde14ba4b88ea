// What the calendar sync services share over the tracker base: a deleted task removes its event only when
// this app created it; any other event is remembered so the next pull does not bring the task back.
#pragma once

#include "app/services/integrations/task_sync_service_base.h"

namespace tovra {

class CalendarSyncServiceBase : public TaskSyncServiceBase {
 public:
  Task<void> pushDeletedTask(models::Task task) override;

 protected:
  using TaskSyncServiceBase::TaskSyncServiceBase;
};

}  // namespace tovra
