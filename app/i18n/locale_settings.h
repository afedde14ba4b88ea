// The process-wide choice of interface locale.
// Process-wide because t() is read everywhere, also before any provider graph exists and after it goes.
//
// English is built at creation and answers until a locale is selected. Selecting builds the locale's
// table once (a second selection while it is being built does not wait and shows English meanwhile),
// makes it current, announces a change on the locale stream, and hands the table to every
// TranslationProvider. Everything runs on the UI thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/async/stream.h"
#include "app/core/async/task.h"
#include "app/i18n/app_locale.h"
#include "app/i18n/device_locales.h"
#include "app/i18n/translations.h"

namespace tovra {

class TranslationProvider;

class LocaleSettings {
 public:
  using TranslationsBuilder = std::function<Task<std::unique_ptr<Translations>>(AppLocale)>;
  using DeviceLocalesSource = std::function<std::vector<DeviceLocale>()>;

  // The one instance of the app: compiled-in tables, the environment's locales. Created on first use.
  static LocaleSettings& instance();

  // Tests give their own builder and device locales; English is always built at once without the builder.
  LocaleSettings(TranslationsBuilder builder, DeviceLocalesSource deviceLocales);
  LocaleSettings(const LocaleSettings&) = delete;
  LocaleSettings& operator=(const LocaleSettings&) = delete;
  ~LocaleSettings();

  // English until the first selection.
  AppLocale currentLocale() const { return _current; }
  // The current locale's table once built, else English.
  const Translations& currentTranslations() const;
  // The built table of a locale, or nullptr.
  const Translations* builtTranslations(AppLocale locale) const;
  bool isBeingBuilt(AppLocale locale) const { return _building.contains(locale); }
  bool followsDevice() const { return _followDevice; }

  // Selects `locale`; completes once its table is built and it is current. Stops following the device.
  Task<AppLocale> setLocale(AppLocale locale);
  // Selects the locale a language tag matches (English for anything unmatched); never fails.
  Task<AppLocale> setLocaleRaw(std::string tag);
  // Selects what the device's preferred locales resolve to, and follows them from now on.
  Task<AppLocale> useDeviceLocale();
  // The platform reports new preferred locales: selected while following the device, ignored otherwise.
  Task<void> deviceLocalesChanged(std::vector<DeviceLocale> locales);

  // One event per change of the current locale; selecting the current locale again sends nothing.
  Stream<AppLocale>& getLocaleStream() { return _changes; }

 private:
  friend class TranslationProvider;
  void _addProvider(TranslationProvider* provider);
  void _removeProvider(TranslationProvider* provider);

  Task<AppLocale> _select(AppLocale locale, bool followDevice);
  Task<void> _ensureBuilt(AppLocale locale);

  TranslationsBuilder _builder;
  DeviceLocalesSource _deviceLocales;
  std::map<AppLocale, std::unique_ptr<Translations>> _built;
  std::set<AppLocale> _building;
  AppLocale _current = AppLocale::en;
  bool _followDevice = false;
  Stream<AppLocale> _changes;
  std::vector<TranslationProvider*> _providers;
};

// The current translations, for code outside any view (the tray reads it each time it builds its menu).
const Translations& t();

}  // namespace tovra
