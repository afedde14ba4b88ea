#include "app/services/shell/check_for_updates_and_notify.h"

#include "app/i18n/locale_settings.h"
#include "app/services/shell/remote_config_service.h"

namespace tovra {

Task<void> checkForUpdatesAndNotify(std::shared_ptr<RemoteConfigService> remoteConfig, UpdateCheckView view) {
  co_await remoteConfig->refresh();
  if (!view.isMounted || !view.isMounted()) co_return;
  if (view.showInfoToast) view.showInfoToast(t().settings.updates_not_checked);
}

}  // namespace tovra
