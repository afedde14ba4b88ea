#include "app/providers/startup_at_login_notifier.h"

#include <exception>
#include <utility>

#include "app/core/async/spawn.h"
#include "app/core/log/app_logger.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/providers/core_providers.h"
#include "app/providers/service_providers.h"
#include "app/services/settings/startup_service.h"

namespace tovra {

StartupAtLoginNotifier::StartupAtLoginNotifier(PreferencesStore& preferences, std::shared_ptr<StartupService> service)
    : Notifier(preferences.getBool(kKey).value_or(false)), _preferences(preferences), _service(std::move(service)) {}

Task<void> StartupAtLoginNotifier::setEnabled(bool enabled) {
  auto self = shared_from_this();
  co_await _service->setEnabled(enabled);
  setState(enabled);
  _preferences.setBool(kKey, enabled);
}

Task<void> StartupAtLoginNotifier::restore() {
  auto self = shared_from_this();
  try {
    const bool enabled = co_await _service->isEnabled();
    if (enabled != state()) {
      setState(enabled);
      _preferences.setBool(kKey, enabled);
    }
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Failed to reconcile start-at-login state", e.what());
  }
}

const NotifierProvider<StartupAtLoginNotifier> startupAtLoginProvider(
    [](Ref& ref) {
      auto notifier = std::make_shared<StartupAtLoginNotifier>(*ref.watch(sharedPreferencesProvider),
                                                               ref.watch(startupServiceProvider));
      spawn([](std::shared_ptr<StartupAtLoginNotifier> n) -> Task<void> { co_await n->restore(); }(notifier),
            StartupAtLoginNotifier::kTag);
      return notifier;
    },
    {.name = "startupAtLoginProvider"});

}  // namespace tovra
