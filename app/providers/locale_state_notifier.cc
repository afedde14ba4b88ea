#include "app/providers/locale_state_notifier.h"

#include <optional>
#include <string>
#include <utility>

#include "app/i18n/locale_persistence.h"
#include "app/i18n/locale_settings.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/providers/core_providers.h"
#include "app/providers/user_preference_sources_provider.h"
#include "app/services/settings/user_preferences_service.h"

namespace tovra {

LocaleStateNotifier::LocaleStateNotifier(Ref ref, LocaleSettings& settings)
    : Notifier(settings.currentLocale()), _ref(std::move(ref)), _settings(settings) {
  _changes = _settings.getLocaleStream().listen([this](const AppLocale& locale) { setState(locale); });
}

Task<void> LocaleStateNotifier::setLocale(AppLocale locale) {
  auto self = shared_from_this();
  PreferencesStore* preferences = _ref.read(sharedPreferencesProvider);
  std::shared_ptr<SupabaseService> account = _ref.read(supabaseServiceProvider);
  UserPreferencesService::Sources sources = _ref.read(userPreferenceSourcesProvider);
  LocaleStorage storage{
      [preferences](const std::string& key) { return preferences->getString(key); },
      [preferences](const std::string& key, std::string value) { preferences->setString(key, value); },
  };
  co_await selectLocaleByUser(_settings, std::move(storage), locale);
  co_await UserPreferencesService::syncPreferences(*account, std::move(sources));
}

const NotifierProvider<LocaleStateNotifier> localeStateProvider(
    [](Ref& ref) { return std::make_shared<LocaleStateNotifier>(ref, LocaleSettings::instance()); },
    {.name = "localeStateProvider"});

}  // namespace tovra
