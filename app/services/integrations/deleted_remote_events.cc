#include "app/services/integrations/deleted_remote_events.h"

#include <algorithm>
#include <utility>

#include "app/platform/prefs/preferences_store.h"

namespace tovra {
namespace {

constexpr std::string_view kAccountInfix = "for_";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string DeletedRemoteEvents::preferenceKey(const std::string& providerId, const std::string& accountKey) {
  std::string key = providerId + "_kept_events";
  if (!accountKey.empty()) key += "_" + std::string(kAccountInfix) + accountKey;
  return key;
}

std::string DeletedRemoteEvents::legacyKey(const std::string& providerId) { return providerId + "_deleted_event_ids"; }

std::string DeletedRemoteEvents::addressKey(std::string_view address) {
  while (!address.empty() && isBlank(address.front())) address.remove_prefix(1);
  while (!address.empty() && isBlank(address.back())) address.remove_suffix(1);
  std::string key(address);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

void DeletedRemoteEvents::moveAccountIdLists(PreferencesStore* preferences, const std::string& providerId,
                                             const std::function<std::string(const std::string&)>& keyOf) {
  if (!preferences) return;
  const std::string prefix = preferenceKey(providerId, "") + "_";
  for (const std::string& key : preferences->keys()) {
    if (!key.starts_with(prefix)) continue;
    const std::string accountId = key.substr(prefix.size());
    if (accountId.empty() || accountId.starts_with(kAccountInfix)) continue;
    const std::string target = preferenceKey(providerId, keyOf(accountId));
    if (target == key) continue;
    _merge(preferences, target, _read(preferences, key));
    preferences->remove(key);
  }
}

void DeletedRemoteEvents::takeOverLegacy(PreferencesStore* preferences, const std::string& providerId) {
  if (!preferences) return;
  const std::string legacy = legacyKey(providerId);
  const std::optional<std::vector<std::string>> ids = preferences->getStringList(legacy);
  if (!ids) return;
  std::vector<Kept> kept;
  const DateTime unknownEnd = DateTime::now() + kUnknownEndAhead;
  for (const std::string& id : *ids)
    if (!id.empty()) kept.push_back({unknownEnd, id});
  _merge(preferences, preferenceKey(providerId, ""), kept);
  preferences->remove(legacy);
}

DeletedRemoteEvents::DeletedRemoteEvents(PreferencesStore* preferences, const std::string& providerId,
                                         const std::string& accountKey)
    : _preferences(preferences), _key(preferenceKey(providerId, accountKey)) {}

std::vector<DeletedRemoteEvents::Kept> DeletedRemoteEvents::_read(const PreferencesStore* preferences,
                                                                  const std::string& key) {
  std::vector<Kept> kept;
  if (!preferences) return kept;
  for (const std::string& line : preferences->getStringList(key).value_or(std::vector<std::string>{})) {
    const auto space = line.find(' ');
    if (space == std::string::npos || space + 1 == line.size()) continue;
    const std::optional<DateTime> end = DateTime::tryParse(std::string_view(line).substr(0, space));
    // A line this build cannot read is kept as if its end were unknown rather than dropped.
    kept.push_back({end.value_or(DateTime::now() + kUnknownEndAhead), line.substr(space + 1)});
  }
  return kept;
}

void DeletedRemoteEvents::_write(PreferencesStore* preferences, const std::string& key, const std::vector<Kept>& kept) {
  if (!preferences) return;
  if (kept.empty()) {
    preferences->remove(key);
    return;
  }
  std::vector<std::string> lines;
  lines.reserve(kept.size());
  for (const Kept& k : kept) lines.push_back(k.end.toUtc().toIso8601String() + " " + k.eventId);
  preferences->setStringList(key, lines);
}

void DeletedRemoteEvents::_merge(PreferencesStore* preferences, const std::string& key, const std::vector<Kept>& more) {
  std::vector<Kept> kept = _read(preferences, key);
  for (const Kept& m : more) {
    const auto same = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.eventId == m.eventId; });
    if (same == kept.end())
      kept.push_back(m);
    else if (same->end < m.end)
      same->end = m.end;
  }
  _write(preferences, key, kept);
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

}  // namespace tovra
