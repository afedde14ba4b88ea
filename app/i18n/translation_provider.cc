#include "app/i18n/translation_provider.h"

namespace tovra {

TranslationProvider::TranslationProvider(LocaleSettings& settings)
    : _settings(&settings), _translations(&settings.currentTranslations()) {
  settings._addProvider(this);
}

TranslationProvider::~TranslationProvider() {
  if (_settings) _settings->_removeProvider(this);
}

std::string TranslationProvider::platformLocale() const {
  return std::string(languageCode(_translations->locale()));
}

Task<void> TranslationProvider::deviceLocalesChanged(std::vector<DeviceLocale> locales) {
  if (!_settings) co_return;
  co_await _settings->deviceLocalesChanged(std::move(locales));
}

void TranslationProvider::_provide(const Translations& translations) {
  if (_translations == &translations) return;
  _translations = &translations;
  if (_rebuild) _rebuild();
}

}  // namespace tovra
