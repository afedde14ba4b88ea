// The account label of services that leave it in a preference after connecting ("<id>_email",
// "<id>_name"), read when the connection notifier asks for it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/platform/prefs/preferences_store.h"

namespace tovra {

inline std::function<Task<std::optional<std::string>>()> preferenceLabel(PreferencesStore& preferences,
                                                                          std::string key) {
  PreferencesStore* store = &preferences;
  return [store, key]() -> Task<std::optional<std::string>> { return ready(store->getString(key)); };
}

}  // namespace tovra
