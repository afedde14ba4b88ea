#include "app/services/integrations/deleted_remote_events.h"

#include <algorithm>
#include <utility>

#include "app/platform/prefs/preferences_store.h"

namespace tovra {

std::string DeletedRemoteEvents::preferenceKey(const std::string& providerId, const std::string& accountId) {
  std::string key = providerId + "_kept_events";
  if (!accountId.empty()) key += "_" + accountId;
  return key;
}

std::string DeletedRemoteEvents::legacyKey(const std::string& providerId) { return providerId + "_deleted_event_ids"; }

void DeletedRemoteEvents::forgetAccount(PreferencesStore* preferences, const std::string& providerId,
                                        const std::string& accountId) {
  if (preferences) preferences->remove(preferenceKey(providerId, accountId));
}

DeletedRemoteEvents::DeletedRemoteEvents(PreferencesStore* preferences, std::string providerId, std::string accountId)
    : _preferences(preferences), _providerId(std::move(providerId)), _key(preferenceKey(_providerId, accountId)) {}

std::vector<DeletedRemoteEvents::Kept> DeletedRemoteEvents::_read() const {
  std::vector<Kept> kept;
  if (!_preferences) return kept;
  for (const std::string& line : _preferences->getStringList(_key).value_or(std::vector<std::string>{})) {
    const auto space = line.find(' ');
    if (space == std::string::npos || space + 1 == line.size()) continue;
    const std::optional<DateTime> end = DateTime::tryParse(std::string_view(line).substr(0, space));
    // A line this build cannot read is kept as if its end were unknown rather than dropped.
    kept.push_back({end.value_or(DateTime::now() + kUnknownEndAhead), line.substr(space + 1)});
  }
  return kept;
}

void DeletedRemoteEvents::_write(const std::vector<Kept>& kept) {
  if (!_preferences) return;
  if (kept.empty()) {
    _preferences->remove(_key);
    return;
  }
  std::vector<std::string> lines;
  lines.reserve(kept.size());
  for (const Kept& k : kept) lines.push_back(k.end.toUtc().toIso8601String() + " " + k.eventId);
  _preferences->setStringList(_key, lines);
}

bool DeletedRemoteEvents::contains(const std::string& eventId) const {
  const std::vector<Kept> kept = _read();
  return std::any_of(kept.begin(), kept.end(), [&](const Kept& k) { return k.eventId == eventId; });
}

void DeletedRemoteEvents::add(const std::string& eventId, std::optional<DateTime> end) {
  if (!_preferences || eventId.empty()) return;
  std::vector<Kept> kept = _read();
  std::erase_if(kept, [&](const Kept& k) { return k.eventId == eventId; });
  kept.push_back({end.value_or(DateTime::now() + kUnknownEndAhead), eventId});
  _write(kept);
}

void DeletedRemoteEvents::forget(const std::string& eventId) {
  std::vector<Kept> kept = _read();
  if (std::erase_if(kept, [&](const Kept& k) { return k.eventId == eventId; }) > 0) _write(kept);
}

void DeletedRemoteEvents::sawEnding(const std::string& eventId, DateTime end) {
  std::vector<Kept> kept = _read();
  bool changed = false;
  for (Kept& k : kept)
    if (k.eventId == eventId && !k.end.isAtSameMomentAs(end)) {
      k.end = end;
      changed = true;
    }
  if (changed) _write(kept);
}

void DeletedRemoteEvents::forgetUnlisted(const std::set<std::string>& listed, DateTime from, std::optional<DateTime> to) {
  std::vector<Kept> kept = _read();
  const auto gone = [&](const Kept& k) {
    const bool covered = !(k.end < from) && (!to || !(*to < k.end));
    return covered && !listed.contains(k.eventId);
  };
  if (std::erase_if(kept, gone) > 0) _write(kept);
}

void DeletedRemoteEvents::forgetEnded() {
  const DateTime horizon = DateTime::now() - kPullWindowBack;
  std::vector<Kept> kept = _read();
  if (std::erase_if(kept, [&](const Kept& k) { return k.end < horizon; }) > 0) _write(kept);
}

void DeletedRemoteEvents::takeOverLegacy() {
  if (!_preferences) return;
  const std::string legacy = legacyKey(_providerId);
  const std::optional<std::vector<std::string>> ids = _preferences->getStringList(legacy);
  if (!ids) return;
  std::vector<Kept> kept = _read();
  const DateTime unknownEnd = DateTime::now() + kUnknownEndAhead;
  for (const std::string& id : *ids) {
    const bool known = std::any_of(kept.begin(), kept.end(), [&](const Kept& k) { return k.eventId == id; });
    if (!known && !id.empty()) kept.push_back({unknownEnd, id});
  }
  _write(kept);
  _preferences->remove(legacy);
}

}  // namespace tovra
