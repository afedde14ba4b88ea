// The remote events whose tasks were unlinked here (unscheduled or deleted) while the event stayed (the
// user's own meeting, or a delete that failed), so that a pull never turns such an event back into a
// task. Kept on this device, each id with the end of its event, in a list per outside account named by
// what names that account across connects (a Google account's address; a calendar of one connection has
// only the shared list, ""). The memory stays small: an id goes once its event ended more than the pull
// window ago (no pull creates a task for it any more), once a listing of its account that covers its
// time no longer holds it, and once a listing reports it gone. A disconnect keeps them: the same
// account connected again lists the same meetings.
//
// Stored as a string list under preferenceKey, one "<end, ISO-8601 UTC> <event id>" a line. Older builds
// kept one list of bare ids for every account (legacyKey): a pull takes it over into the shared list, each
// id with an end a year ahead (as far as any listing reaches), so none is forgotten before its event could
// have ended; a listing that shows the event sets its real end. Builds before this one filed the lists
// under an account id made afresh at every connect ("<provider id>_kept_events_<id>"); moveAccountIdLists
// files them anew.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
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

  // "<provider id>_kept_events" for the shared list (""), "<provider id>_kept_events_for_<account key>" else.
  static std::string preferenceKey(const std::string& providerId, const std::string& accountKey);
  // "<provider id>_deleted_event_ids": the bare ids older builds kept for every account.
  static std::string legacyKey(const std::string& providerId);
  // The account key of an account named by its e-mail address: without surrounding blanks, ASCII lower case.
  static std::string addressKey(std::string_view address);
  // Moves each list filed under an account id made at connect into the list `keyOf(id)` names, merged
  // with what is there (an id in both keeps the later end); the old key goes.
  static void moveAccountIdLists(PreferencesStore* preferences, const std::string& providerId,
                                 const std::function<std::string(const std::string& accountId)>& keyOf);
  // Moves the bare ids older builds kept for every account into the shared list (once; the old list goes).
  static void takeOverLegacy(PreferencesStore* preferences, const std::string& providerId);

  // Without a preferences store nothing is remembered.
  DeletedRemoteEvents(PreferencesStore* preferences, const std::string& providerId, const std::string& accountKey);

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

 private:
  struct Kept {
    DateTime end;
    std::string eventId;
  };
  static std::vector<Kept> _read(const PreferencesStore* preferences, const std::string& key);
  static void _write(PreferencesStore* preferences, const std::string& key, const std::vector<Kept>& kept);
  // Adds `more` to the list under `key`; an id already there keeps the later of its two ends.
  static void _merge(PreferencesStore* preferences, const std::string& key, const std::vector<Kept>& more);
  std::vector<Kept> _read() const { return _read(_preferences, _key); }
  void _write(const std::vector<Kept>& kept) { _write(_preferences, _key, kept); }

  PreferencesStore* _preferences;
  std::string _key;
};

}  // namespace tovra
