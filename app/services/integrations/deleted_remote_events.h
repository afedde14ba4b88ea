// The remote events whose tasks were unlinked here (unscheduled or deleted) while the event stayed (the
// user's own meeting, or a delete that failed), so that a pull never turns such an event back into a
// task. Kept on this device, per account of the calendar (a calendar of one connection uses the account
// ""), each id with the end of its event. The memory stays small: an id goes once its event ended more
// than the pull window ago (no pull creates a task for it any more), once a listing that covers its time
// no longer holds it, once a listing reports it gone, and with its account when that is disconnected.
//
// Stored as a string list under preferenceKey, one "<end, ISO-8601 UTC> <event id>" a line. Older builds
// kept one list of bare ids for every account (legacyKey); a pull takes it over into the account it pulls,
// each id with an end a year ahead (as far as any listing reaches), so none is forgotten before its
// event could have ended; a listing that shows the event sets its real end.
#pragma once

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/time/date_time.h"

namespace tovra {

class PreferencesStore;

class DeletedRemoteEvents {
 public:
  // How far back every calendar pull lists.
  static constexpr std::chrono::hours kPullWindowBack{24 * 30};
  // The end given to an id whose event's end is not known: this long after it was kept.
  static constexpr std::chrono::hours kUnknownEndAhead{24 * 365};

  // "<provider id>_kept_events", then "_<account id>" for a named account.
  static std::string preferenceKey(const std::string& providerId, const std::string& accountId);
  // "<provider id>_deleted_event_ids": the bare ids older builds kept for every account.
  static std::string legacyKey(const std::string& providerId);
  // Drops everything kept for that account (a disconnect).
  static void forgetAccount(PreferencesStore* preferences, const std::string& providerId, const std::string& accountId);

  // Without a preferences store nothing is remembered.
  DeletedRemoteEvents(PreferencesStore* preferences, std::string providerId, std::string accountId);

  bool contains(const std::string& eventId) const;
  // `end`: where the event ends, when known.
  void add(const std::string& eventId, std::optional<DateTime> end);
  void forget(const std::string& eventId);
  // A listing shows a kept event ending at `end`.
  void sawEnding(const std::string& eventId, DateTime end);
  // After a listing that holds every event ending from `from` on (up to `to`, when it has an upper
  // bound): the kept ids whose event ends within it and that it did not list are gone.
  void forgetUnlisted(const std::set<std::string>& listed, DateTime from, std::optional<DateTime> to);
  // Forgets the ids whose event ended more than the pull window before now.
  void forgetEnded();
  // Moves the ids older builds kept for every account into this account (once; the old list goes).
  void takeOverLegacy();

 private:
  struct Kept {
    DateTime end;
    std::string eventId;
  };
  std::vector<Kept> _read() const;
  void _write(const std::vector<Kept>& kept);

  PreferencesStore* _preferences;
  std::string _providerId;
  std::string _key;
};

}  // namespace tovra
