// LocaleStateNotifier: the interface locale as state. It follows the translation runtime: it starts at
// the runtime's current locale and takes every locale the runtime announces while it lives.
#pragma once

#include <memory>

#include "app/core/async/stream.h"
#include "app/core/async/task.h"
#include "app/i18n/app_locale.h"
#include "app/platform/state/notifier.h"
#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/ref.h"

namespace tovra {

class LocaleSettings;

class LocaleStateNotifier final : public Notifier<AppLocale>, public std::enable_shared_from_this<LocaleStateNotifier> {
 public:
  LocaleStateNotifier(Ref ref, LocaleSettings& settings);

  // Makes `locale` current in the runtime (the state follows from its announcement), stores its language
  // code under "selected_language", then sends time zone and language to the user's preferences row.
  Task<void> setLocale(AppLocale locale);

 private:
  Ref _ref;
  LocaleSettings& _settings;
  Stream<AppLocale>::Subscription _changes;
};

// Kept for the container's life; watches nothing (setLocale reads the preferences store and the account).
extern const NotifierProvider<LocaleStateNotifier> localeStateProvider;

}  // namespace tovra
