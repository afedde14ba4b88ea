// OutlookCalendarSyncService: scheduled tasks as events of the Outlook calendar while the two-way switch
// "outlook_dual_sync_enabled" is on; tasks already linked keep reaching their events while it is off.
// Unscheduling deletes the event and clears the link; deleting a task deletes only an event this app
// created, and an event that stays is remembered so the pull never brings the task back.
//
// A pull follows the stored delta link (the first one lists 30 days back to 365 days ahead): a removed
// event unlinks its task (an open one goes back to the backlog), a timed event changed after the last
// sync reschedules and renames its task, and an unknown timed event that has not ended before today
// becomes a new task. All-day events are never tasks. A delta link Graph refuses is dropped and the window is listed once afresh.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "app/services/integrations/outlook_event_requests.h"
#include "app/services/integrations/calendar_sync_service_base.h"

namespace tovra {

class OutlookCalendarSyncService final : public CalendarSyncServiceBase {
 public:
  static constexpr const char* kProviderId = "outlook_calendar";
  static constexpr const char* kEnabledKey = "outlook_dual_sync_enabled";
  static constexpr const char* kDeltaLinkKey = "outlook_calendar_delta_link";
  static constexpr std::chrono::hours kWindowBack{24 * 30};
  static constexpr std::chrono::hours kWindowAhead{24 * 365};

  OutlookCalendarSyncService(Dependencies dependencies, std::shared_ptr<OutlookEventRequests> events);

  std::string providerId() const override { return kProviderId; }
  bool dualSyncEnabled() const { return _flagPreference(kEnabledKey); }

 protected:
  std::optional<std::string> _target() const override;
  Task<bool> _updateItem(std::string credential, models::Task task) override;
  Task<bool> _deleteItem(std::string credential, models::Task task) override;
  Task<std::optional<std::string>> _createItem(std::string credential, std::string target, models::Task task) override;
  Task<PullOutcome> _pull() override;

 private:
  using LinkedByEvent = std::unordered_map<std::string, models::Task>;

  Task<void> _applyRemoteEvent(nlohmann::json event, LinkedByEvent* linked, std::optional<std::string> userId);

  std::shared_ptr<OutlookEventRequests> _events;
};

}  // namespace tovra
