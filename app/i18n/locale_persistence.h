// The chosen language across starts: the preference "selected_language" holds its language code.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/i18n/app_locale.h"
#include "app/i18n/locale_settings.h"

namespace tovra {

inline constexpr char kSelectedLanguageKey[] = "selected_language";

// The string preferences the locale needs; start-up wires it to the preferences store.
struct LocaleStorage {
  std::function<std::optional<std::string>(const std::string& key)> getString;
  std::function<void(const std::string& key, std::string value)> setString;
};

// At start, before the first frame: a stored choice is selected as it stands (an unknown or malformed
// one gives English and stays stored unchanged); with none, the device's languages are used and followed.
Task<AppLocale> selectLocaleAtStart(LocaleSettings& settings, LocaleStorage storage);

// The user picked a language: select it, then store its language code.
Task<AppLocale> selectLocaleByUser(LocaleSettings& settings, LocaleStorage storage, AppLocale locale);

}  // namespace tovra
