// ExclusionListEditor: the working list of one exclusion dialog ("blacklist_apps" or
// "blacklist_domains"). It starts from the stored list, or from the tracking service's defaults while
// the key is absent; each change stores the whole list (so the defaults never come back, even once the
// list is empty) and then waits for the tracking service to reload its lists.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/core/async/task.h"

namespace tovra {

class PreferencesStore;

enum class ExclusionAdd { added, blank, duplicate };

class ExclusionListEditor {
 public:
  using Reload = std::function<Task<void>()>;

  ExclusionListEditor(PreferencesStore& preferences, std::string key, Reload reload);

  const std::vector<std::string>& entries() const { return _entries; }
  const std::string& key() const { return _key; }

  // The text without surrounding white space; a blank one or one already listed (exact case) is ignored.
  Task<ExclusionAdd> add(std::string text);
  // Nothing for a position outside the list.
  Task<void> removeAt(std::size_t index);

  // The built-in list for a key (empty for an unknown key).
  static const std::vector<std::string>& defaultsFor(const std::string& key);

 private:
  Task<void> _store();

  PreferencesStore& _preferences;
  std::string _key;
  Reload _reload;
  std::vector<std::string> _entries;
};

}  // namespace tovra
