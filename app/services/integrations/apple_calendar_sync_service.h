// AppleCalendarSyncService: scheduled tasks as events of the default Apple calendar while the two-way
// switch "apple_calendar_dual_sync_enabled" is on; tasks already linked keep reaching their events while
// it is off. Unscheduling deletes the event and clears the link; deleting a task deletes only an event
// this app created, and an event that stays is remembered so the pull never brings the task back.
//
// Every pull lists the default calendar from 30 days back to 365 days ahead: a linked task whose event
// is missing is unlinked and, unless completed, goes back to the backlog (one whose window lies outside
// the listing is left alone), a timed event changed after the last sync reschedules its task (an
// untitled one keeps the task's title), and an unknown timed event that has not ended before today
// becomes a new task. All-day events are never tasks.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/services/integrations/apple_calendar_event_calls.h"
#include "app/services/integrations/calendar_sync_service_base.h"

namespace tovra {

class AppleCalendarSyncService final : public CalendarSyncServiceBase {
 public:
  static constexpr const char* kProviderId = "apple_calendar";
  static constexpr const char* kEnabledKey = "apple_calendar_dual_sync_enabled";
  static constexpr std::chrono::hours kWindowBack{24 * 30};
  static constexpr std::chrono::hours kWindowAhead{24 * 365};

  AppleCalendarSyncService(Dependencies dependencies, std::shared_ptr<AppleCalendarEventCalls> calls);

  std::string providerId() const override { return kProviderId; }
  bool dualSyncEnabled() const { return _flagPreference(kEnabledKey); }

 protected:
  std::optional<std::string> _target() const override;
  Task<bool> _updateItem(std::string credential, models::Task task) override;
  Task<bool> _deleteItem(std::string credential, models::Task task) override;
  Task<std::optional<std::string>> _createItem(std::string credential, std::string target, models::Task task) override;
  Task<PullOutcome> _pull() override;

 private:
  std::shared_ptr<AppleCalendarEventCalls> _calls;
};

}  // namespace tovra
