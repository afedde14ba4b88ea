#include "app/services/tracking/session_heartbeat.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/platform/prefs/preferences_store.h"

namespace tovra {
namespace {

PreferencesStore& markStore(PreferencesStore& preferences) {
  return preferences.sibling(SessionHeartbeat::kFileName);
}

std::optional<HeartbeatMark> parse(const std::string& text) {
  nlohmann::json mark = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!mark.is_object()) return std::nullopt;
  auto field = [&mark](const char* name) -> std::optional<std::string> {
    auto found = mark.find(name);
    if (found == mark.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };
  std::optional<std::string> sessionId = field("sessionId");
  std::optional<std::string> userId = field("userId");
  std::optional<std::string> lastSeenText = field("lastSeen");
  std::optional<DateTime> lastSeen = lastSeenText ? DateTime::tryParse(*lastSeenText) : std::nullopt;
  if (!sessionId || !userId || !lastSeen) return std::nullopt;
  return HeartbeatMark{std::move(*sessionId), std::move(*userId), lastSeen->toLocal()};
}

}  // namespace

void SessionHeartbeat::started(std::string sessionId, std::string userId, DateTime at) {
  _mark = HeartbeatMark{std::move(sessionId), std::move(userId), at};
  _write();
}

void SessionHeartbeat::seen(DateTime at) {
  if (!_mark || at - _mark->lastSeen < kInterval - kSlack) return;
  _mark->lastSeen = at;
  _write();
}

void SessionHeartbeat::_write() {
  nlohmann::ordered_json mark = {{"sessionId", _mark->sessionId},
                                 {"userId", _mark->userId},
                                 // In UTC: a local time is ambiguous in the hour the clocks go back.
                                 {"lastSeen", _mark->lastSeen.toUtc().toIso8601String()}};
  markStore(*_preferences).setString(kKey, mark.dump());
}

void SessionHeartbeat::ended(PreferencesStore& preferences, const std::string& sessionId) {
  std::optional<HeartbeatMark> mark = read(preferences);
  if (mark && mark->sessionId != sessionId) return;  // a later session runs by now
  clear(preferences);
}

std::optional<HeartbeatMark> SessionHeartbeat::read(PreferencesStore& preferences) {
  if (std::optional<std::string> text = markStore(preferences).getString(kKey)) return parse(*text);
  // Left by an older build.
  if (std::optional<std::string> text = preferences.getString(kKey)) return parse(*text);
  return std::nullopt;
}

void SessionHeartbeat::clear(PreferencesStore& preferences) {
  PreferencesStore& marks = markStore(preferences);
  if (marks.containsKey(kKey)) marks.remove(kKey);
  if (preferences.containsKey(kKey)) preferences.remove(kKey);
}

}  // namespace tovra
