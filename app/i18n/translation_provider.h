// Hands the current translations to the views below it and has them rebuilt when the locale changes.
//
// Start-up creates one around the root view. Views read `translations()` (the `t` of their context)
// and rebuild through the callback when a new table arrives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/i18n/device_locales.h"
#include "app/i18n/locale_settings.h"
#include "app/i18n/translations.h"

namespace tovra {

class TranslationProvider {
 public:
  // Registers with `settings` and provides its current translations.
  explicit TranslationProvider(LocaleSettings& settings = LocaleSettings::instance());
  ~TranslationProvider();
  TranslationProvider(const TranslationProvider&) = delete;
  TranslationProvider& operator=(const TranslationProvider&) = delete;

  const Translations& translations() const { return *_translations; }
  // What the UI toolkit is given as the application locale: the language code alone ("de").
  std::string platformLocale() const;

  // Called after the provided translations changed, to rebuild the views below.
  void setRebuild(std::function<void()> rebuild) { _rebuild = std::move(rebuild); }

  // The platform's report of new preferred device locales; acted on only while the device is followed.
  Task<void> deviceLocalesChanged(std::vector<DeviceLocale> locales);

 private:
  friend class LocaleSettings;
  void _provide(const Translations& translations);

  LocaleSettings* _settings;
  const Translations* _translations;
  std::function<void()> _rebuild;
};

}  // namespace tovra
