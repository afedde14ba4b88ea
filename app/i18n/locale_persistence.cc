#include "app/i18n/locale_persistence.h"

namespace tovra {

Task<AppLocale> selectLocaleAtStart(LocaleSettings& settings, LocaleStorage storage) {
  std::optional<std::string> stored = storage.getString(kSelectedLanguageKey);
  if (stored) co_return co_await settings.setLocaleRaw(*stored);
  co_return co_await settings.useDeviceLocale();
}

Task<AppLocale> selectLocaleByUser(LocaleSettings& settings, LocaleStorage storage, AppLocale locale) {
  AppLocale selected = co_await settings.setLocale(locale);
  storage.setString(kSelectedLanguageKey, std::string(languageCode(selected)));
  co_return selected;
}

}  // namespace tovra
