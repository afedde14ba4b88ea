#include "app/providers/storage_choice_reminder.h"

#include "app/i18n/locale_settings.h"

namespace tovra {

const StateProvider<bool> storageChoiceReminderGivenProvider([](Ref&) { return false; },
                                                             {.name = "storageChoiceReminderGivenProvider"});

ToastRequest storageChoiceReminder(std::function<void()> openDataSettings) {
  ToastRequest request = infoToast(t().preferences.storage_choice_unknown_toast);
  request.actionLabel = t().preferences.storage_choice_unknown_action;
  request.onAction = std::move(openDataSettings);
  return request;
}

}  // namespace tovra
