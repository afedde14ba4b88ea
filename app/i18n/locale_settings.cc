#include "app/i18n/locale_settings.h"

#include <algorithm>

#include "app/i18n/translation_provider.h"

namespace tovra {

LocaleSettings& LocaleSettings::instance() {
  // Never destroyed: texts are read until the process ends.
  static LocaleSettings* const settings =
      new LocaleSettings(buildTranslations, [] { return readDeviceLocales(); });
  return *settings;
}

LocaleSettings::LocaleSettings(TranslationsBuilder builder, DeviceLocalesSource deviceLocales)
    : _builder(std::move(builder)), _deviceLocales(std::move(deviceLocales)) {
  _built.emplace(AppLocale::en, buildTranslationsSync(AppLocale::en));
}

LocaleSettings::~LocaleSettings() {
  for (TranslationProvider* provider : _providers) provider->_settings = nullptr;
}

const Translations& LocaleSettings::currentTranslations() const {
  const Translations* current = builtTranslations(_current);
  return current ? *current : *_built.at(AppLocale::en);
}

const Translations* LocaleSettings::builtTranslations(AppLocale locale) const {
  auto it = _built.find(locale);
  return it == _built.end() ? nullptr : it->second.get();
}

Task<AppLocale> LocaleSettings::setLocale(AppLocale locale) { return _select(locale, false); }

Task<AppLocale> LocaleSettings::setLocaleRaw(std::string tag) { return _select(matchLanguageTag(tag), false); }

Task<AppLocale> LocaleSettings::useDeviceLocale() {
  return _select(resolveDeviceLocales(_deviceLocales()), true);
}

Task<void> LocaleSettings::deviceLocalesChanged(std::vector<DeviceLocale> locales) {
  if (!_followDevice) co_return;
  co_await _select(resolveDeviceLocales(locales), true);
}

Task<AppLocale> LocaleSettings::_select(AppLocale locale, bool followDevice) {
  co_await _ensureBuilt(locale);
  if (locale != _current) {
    _current = locale;
    _changes.add(locale);
  }
  // A provider that finds no table (still being built elsewhere) shows English until that build ends.
  const Translations* table = builtTranslations(locale);
  const Translations& provided = table ? *table : *_built.at(AppLocale::en);
  auto providers = _providers;  // a rebuild may add or remove providers
  for (TranslationProvider* provider : providers) {
    if (std::find(_providers.begin(), _providers.end(), provider) != _providers.end()) {
      provider->_provide(provided);
    }
  }
  _followDevice = followDevice;
  co_return locale;
}

Task<void> LocaleSettings::_ensureBuilt(AppLocale locale) {
  if (_built.contains(locale) || _building.contains(locale)) co_return;
  _building.insert(locale);
  std::unique_ptr<Translations> table;
  try {
    table = co_await _builder(locale);
  } catch (...) {
    _building.erase(locale);
    throw;
  }
  _building.erase(locale);
  _built.emplace(locale, std::move(table));
}

void LocaleSettings::_addProvider(TranslationProvider* provider) { _providers.push_back(provider); }

void LocaleSettings::_removeProvider(TranslationProvider* provider) { std::erase(_providers, provider); }

const Translations& t() { return LocaleSettings::instance().currentTranslations(); }

}  // namespace tovra
