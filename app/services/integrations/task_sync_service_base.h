// TaskSyncServiceBase: the skeleton every two-way sync service follows; a service fills in the hooks
// (credential, target, its create, update, clear and delete requests, its fetch, its done test,
// modification time and field mapping) and overrides a step only where it departs from the skeleton.
//
// Push of a scheduled task: nothing without a full window or a credential; a task linked here updates its
// item; an unlinked task is created in the target, unless another service already claimed it. A
// successful request re-links the task (same item id, synced now) and stores it; a failed one gives the
// task back exactly as it came.
//
// Delete: only items this app created are deleted (CreatedRemoteItems); an item the user made and the
// app imported stays, even when its task is deleted here.
//
// Pull: nothing while nobody is signed in, without a target or without a credential. A fetch that fails
// writes nothing. Every task of the signed-in user (or of no account) linked here is then brought into
// line: a missing item unlinks it (back to the backlog unless completed), a done item completes it
// (once: a task already completed is left alone), and an item modified after the last sync has its
// fields applied. Pulls of one service run one at a time: one called while another runs waits for it
// and then runs, and calls meanwhile share that waiting pull.
//
// Outside failures are values (sync_request.h) and never logged here; anything else thrown (an
// unreadable reply) reaches the caller. UI thread only; callers hold the service while they await it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/async/serial_flight.h"
#include "app/core/async/task.h"
#include "app/core/time/date_time.h"
#include "app/models/task.h"
#include "app/services/integrations/created_remote_items.h"
#include "app/services/tasks/task_sync_integration.h"

namespace tovra {

class AppRepository;
class PreferencesStore;

// A remote item as a fetch read it: its id in the externalEventId form and the service's own fields.
struct RemoteItem {
  std::string id;
  nlohmann::json fields;
};

// What a fetch gave: every item, or why it failed ("no response", "status 500").
struct RemoteFetch {
  std::vector<RemoteItem> items;
  std::optional<std::string> failure;

  static RemoteFetch of(std::vector<RemoteItem> items) { return {std::move(items), std::nullopt}; }
  static RemoteFetch failed(std::string reason) { return {{}, std::move(reason)}; }
};

class TaskSyncServiceBase : public TaskSyncIntegration {
 public:
  struct Dependencies {
    std::shared_ptr<AppRepository> repository;
    // Holds the targets and the record of created items.
    PreferencesStore* preferences = nullptr;
    // The signed-in user's id, or none.
    std::function<std::optional<std::string>()> currentUserId;
  };

  Task<models::Task> pushScheduledTask(models::Task task) override;
  Task<models::Task> pushUnscheduledTask(models::Task task, std::optional<DateTime> formerEnd) override;
  Task<void> pushDeletedTask(models::Task task) override;
  Task<PullOutcome> pullRemoteChanges() final;

 protected:
  // What unscheduling does to the item: nothing, clear its date (trackers) or delete it (calendars).
  enum class Unschedule { nothing, clearDate, deleteItem };

  explicit TaskSyncServiceBase(Dependencies dependencies);

  // The credential, read afresh at every call; none while disconnected.
  virtual Task<std::optional<std::string>> _credential() = 0;
  // The two-way target; none while unset (no creates, no pulls).
  virtual std::optional<std::string> _target() const = 0;
  // Each gives whether the request succeeded.
  virtual Task<bool> _updateItem(std::string credential, models::Task task) = 0;
  virtual Task<bool> _clearItemDate(std::string credential, models::Task task);
  virtual Task<bool> _deleteItem(std::string credential, models::Task task) = 0;
  // The new item's id, or none when the create failed.
  virtual Task<std::optional<std::string>> _createItem(std::string credential, std::string target,
                                                       models::Task task) = 0;
  virtual Unschedule _unscheduleKind() const = 0;
  virtual Task<RemoteFetch> _fetchItems(std::string credential, std::string target) = 0;
  virtual bool _isDone(const RemoteItem& item) const = 0;
  // None when the item has none or it does not parse.
  virtual std::optional<DateTime> _modifiedAt(const RemoteItem& item) const = 0;
  // The task with the item's fields the service maps (the title always; a missing title keeps the local one),
  // or none when the item changes nothing (the task is then not even re-linked).
  virtual std::optional<models::Task> _applyItem(models::Task task, const RemoteItem& item) const = 0;
  virtual bool _isLinkedHere(const models::Task& task) const;
  // Whether unlinking also clears externalAccountId.
  virtual bool _clearsAccountOnUnlink() const { return false; }
  // One pull; pullRemoteChanges runs them one at a time.
  virtual Task<PullOutcome> _pull();

  // The steps of the pull, for a service whose pull departs from it after they open it.
  // Who pulls, into what and with what; `end` set (nobody signed in, no target, no credential) skips.
  struct PullStart {
    std::optional<PullOutcome> end;
    std::optional<std::string> userId;
    std::string target;
    std::string credential;
  };
  Task<PullStart> _startPull(std::optional<std::string> target);
  // What the fetch gave, found by item id; `end` set (the fetch failed) ends the pull.
  struct PullFetch {
    std::optional<PullOutcome> end;
    std::vector<RemoteItem> items;

    const RemoteItem* find(const std::string& id) const;

   private:
    friend class TaskSyncServiceBase;
    std::unordered_map<std::string, std::size_t> _byId;
  };
  Task<PullFetch> _fetchForPull(std::string credential, std::string target);
  // Both: the start, then (unless it ends the pull) the fetch on it.
  struct PullOpening {
    PullStart start;
    PullFetch fetched;

    std::optional<PullOutcome> end() const { return start.end ? start.end : fetched.end; }
  };
  Task<PullOpening> _openPull(std::optional<std::string> target);
  // A linked task whose item is there: what the item changes is stored, if anything.
  Task<void> _applyPulled(models::Task task, RemoteItem item);
  // A linked task whose item is gone: unlinked (task_links::unlinkedItemGone), and the item no longer
  // counted as created here.
  Task<void> _unlinkGone(models::Task task);

  // A text preference counts as set when it holds any value; a flag only when true.
  std::optional<std::string> _textPreference(const std::string& key) const;
  bool _flagPreference(const std::string& key) const;
  // Writes a text preference, or removes it for none; nothing without a preferences store.
  void _setTextPreference(const std::string& key, const std::optional<std::string>& value);
  // Stores the task; gives what the store gave back.
  Task<models::Task> _store(models::Task task);
  // The task re-linked to this service's item, synced now.
  models::Task _relinked(models::Task task, std::string itemId) const;
  // The signed-in user's tasks and those of no account that are linked here, in store order.
  Task<std::vector<models::Task>> _linkedTasks(std::optional<std::string> userId);
  // Every task of the signed-in user and of no account, in store order.
  Task<std::vector<models::Task>> _visibleTasks(std::optional<std::string> userId);
  CreatedRemoteItems _createdItems() const;
  std::optional<std::string> _signedInUserId() const;
  PreferencesStore* _preferenceStore() const { return _dependencies.preferences; }
  // What applying `item` writes for `task`, or none when the task stays as it is.
  std::optional<models::Task> _pulledChange(const models::Task& task, const RemoteItem& item) const;

 private:
  Dependencies _dependencies;
  SerialFlight<PullOutcome> _pulls;
};

}  // namespace tovra
