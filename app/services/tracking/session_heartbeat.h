// SessionHeartbeat: the mark of the running session, so that a session the process never got to end
// (a crash, a kill) can be closed at the next start at the last moment tracking knew its window was in
// front (OpenSessionRepair).
//
//   "tracking_heartbeat" = {"sessionId": "...", "userId": "...", "lastSeen": "<ISO-8601 UTC time>"}
//
// The mark is kept in a small store of its own beside the preferences ("tracking_heartbeat.json"): it
// is rewritten once a minute, and rewriting preferences.json (which grows with history) that often
// would cost far more disk writes. Older builds kept it in preferences.json; such a mark is still read,
// and goes with the next clear.
//
// The mark is written when a session starts and then, while it runs, about once a minute: a kill loses
// at most a minute of tracked time, and the disk sees at most one write a minute while the same window
// stays in front. It is removed once the session's end is stored. UI thread only.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "app/core/time/date_time.h"

namespace tovra {

class PreferencesStore;

struct HeartbeatMark {
  std::string sessionId;
  std::string userId;
  DateTime lastSeen;
};

class SessionHeartbeat {
 public:
  static constexpr const char* kKey = "tracking_heartbeat";
  static constexpr const char* kFileName = "tracking_heartbeat.json";
  static constexpr std::chrono::seconds kInterval{60};
  // Samples come every five seconds, a little late or early: the mark moves at the sample nearest each
  // full minute (half a sample either side), so it neither falls a sample behind the minute nor moves
  // twice within one.
  static constexpr std::chrono::milliseconds kSlack{2500};

  // `preferences` must outlive the heartbeat.
  explicit SessionHeartbeat(PreferencesStore& preferences) : _preferences(&preferences) {}

  // A session started at `at`: the mark names it.
  void started(std::string sessionId, std::string userId, DateTime at);
  // The running session's window was in front at `at`. Writes only when the mark is about a minute old.
  void seen(DateTime at);
  // The running session was taken to be ended: nothing more is written for it.
  void forget() { _mark.reset(); }

  // The session's end is stored: removes the mark, unless it names another session by now.
  static void ended(PreferencesStore& preferences, const std::string& sessionId);
  // None when absent or unreadable.
  static std::optional<HeartbeatMark> read(PreferencesStore& preferences);
  static void clear(PreferencesStore& preferences);

 private:
  void _write();

  PreferencesStore* _preferences;
  std::optional<HeartbeatMark> _mark;  // as last written
};

}  // namespace tovra
