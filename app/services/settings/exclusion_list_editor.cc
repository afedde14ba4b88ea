#include "app/services/settings/exclusion_list_editor.h"

#include <algorithm>

#include "app/platform/prefs/preferences_store.h"
#include "app/services/settings/feedback_service.h"
#include "app/services/tracking/tracking_service.h"

namespace tovra {

const std::vector<std::string>& ExclusionListEditor::defaultsFor(const std::string& key) {
  static const std::vector<std::string> none;
  if (key == TrackingService::kExcludedAppsKey) return TrackingService::defaultExcludedApps();
  if (key == TrackingService::kExcludedDomainsKey) return TrackingService::defaultExcludedDomains();
  return none;
}

ExclusionListEditor::ExclusionListEditor(PreferencesStore& preferences, std::string key, Reload reload)
    : _preferences(preferences), _key(std::move(key)), _reload(std::move(reload)) {
  _entries = _preferences.getStringList(_key).value_or(defaultsFor(_key));
}

Task<ExclusionAdd> ExclusionListEditor::add(std::string text) {
  std::string entry = trimWhiteSpace(text);
  if (entry.empty()) co_return ExclusionAdd::blank;
  if (std::find(_entries.begin(), _entries.end(), entry) != _entries.end()) co_return ExclusionAdd::duplicate;
  _entries.push_back(std::move(entry));
  co_await _store();
  co_return ExclusionAdd::added;
}

Task<void> ExclusionListEditor::removeAt(std::size_t index) {
  if (index >= _entries.size()) co_return;
  _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(index));
  co_await _store();
}

Task<void> ExclusionListEditor::_store() {
  _preferences.setStringList(_key, _entries);
  if (_reload) co_await _reload();
}

}  // namespace tovra
