// GoogleCalendarSyncService: scheduled tasks as events of the primary calendar of the chosen two-way
// Google account ("google_calendar_primary_dual_sync_account_id"). A linked task carries its event id
// and the id of the account that holds the event; it keeps going to that account after the choice
// changed, while new events go to the account chosen now and only that account is pulled.
//
// Unscheduling deletes the event and clears all four link fields. Deleting a task deletes only an event
// this app created; an event that stays (the user's own, or a failed delete) is remembered under its
// account's address so the pull never brings the task back, nor one after the account is connected
// again. What is remembered for no known account (older builds' shared list, an account gone) keeps
// events of every account away until it ages out.
//
// A pull lists the changes since the account's sync token (from 30 days back without one; a refused token
// is dropped and one fresh listing runs): a cancelled event unlinks its task (an open one goes back to
// the backlog), a timed event changed after the last sync reschedules and renames its task, and an
// unknown timed event adopts the task named by its "tovraTaskId" (an event this app made, so counted as
// created here) or, unless it ended before today, becomes a new task. All-day events are never tasks.
// The new sync token is kept only after every event was applied.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "app/services/integrations/google_calendar_event_requests.h"
#include "app/services/integrations/calendar_sync_service_base.h"

namespace tovra {

class GoogleAccountStore;

class GoogleCalendarSyncService final : public CalendarSyncServiceBase {
 public:
  static constexpr const char* kProviderId = "google_calendar";
  static constexpr const char* kTaskIdProperty = "tovraTaskId";
  static constexpr std::chrono::hours kFirstListingBack{24 * 30};

  GoogleCalendarSyncService(Dependencies dependencies, std::shared_ptr<GoogleCalendarEventRequests> events,
                            GoogleAccountStore& accounts);

  std::string providerId() const override { return kProviderId; }

  Task<models::Task> pushScheduledTask(models::Task task) override;

 protected:
  std::optional<std::string> _target() const override;
  Task<bool> _updateItem(std::string credential, models::Task task) override;
  Task<bool> _deleteItem(std::string credential, models::Task task) override;
  Task<std::optional<std::string>> _createItem(std::string credential, std::string target, models::Task task) override;
  bool _isLinkedHere(const models::Task& task) const override;
  bool _clearsAccountOnUnlink() const override { return true; }
  std::string _accountOf(const models::Task& task) const override;
  Task<PullOutcome> _pull() override;

 private:
  struct PullIndex {
    std::unordered_map<std::string, models::Task> linkedByEvent;
    std::unordered_map<std::string, models::Task> byId;
  };

  Task<PullOutcome> _pullForAccount(std::string accountId, bool resyncAllowed, std::optional<std::string> syncToken,
                                    std::optional<std::string> userId);
  // `keptKey`: the account's key among the kept events.
  Task<void> _applyRemoteEvent(std::string accountId, std::string keptKey, nlohmann::json event, PullIndex* index,
                               std::optional<std::string> userId);
  models::Task _linked(models::Task task, const std::string& accountId, const std::string& eventId) const;

  std::shared_ptr<GoogleCalendarEventRequests> _events;
  GoogleAccountStore& _accounts;
};

}  // namespace tovra
