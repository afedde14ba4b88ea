// The operations of the settings pages that go through the provider graph: the storage choice with
// its confirmation, start at login, and the help page's tour replays. The container must outlive them.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/platform/backend/auth_session.h"
#include "app/platform/state/provider_container.h"
#include "app/services/shell/toast_presenter.h"
#include "app/store/data_storage_preference.h"

namespace tovra {

// Asks the user to confirm the move into cloud sync: true only for an explicit yes.
using ConfirmCloudSwitch = std::function<Task<bool>()>;

// Nothing for the mode in use; a confirmation before cloud sync; else the change. True when changed.
Task<bool> selectStorage(ProviderContainer& graph, DataStoragePreference chosen, ConfirmCloudSwitch confirm);

// Switches launch at login. Any failure (the autostart entry not written, an unsupported desktop) is
// logged and gives the error toast; the switch keeps its state then.
Task<std::optional<ToastRequest>> changeStartAtLogin(ProviderContainer& graph, bool enabled);

enum class HelpTour { dashboard, reports, categories, calendar, integrations, settings };
inline constexpr HelpTour kHelpTours[] = {HelpTour::dashboard, HelpTour::reports,      HelpTour::categories,
                                          HelpTour::calendar,  HelpTour::integrations, HelpTour::settings};
std::string helpTourLabel(HelpTour tour);
// Resets the tour's flag; a screen's own tour also asks the shell to show that screen.
Task<void> replayTour(ProviderContainer& graph, HelpTour tour);

// The account page's profile row.
struct AccountProfile {
  std::string initials;                 // "U" without an e-mail
  std::optional<std::string> fullName;  // "full_name" of the metadata, trimmed, when not blank
  std::optional<std::string> email;
};
AccountProfile accountProfileOf(const std::optional<BackendUser>& user);

}  // namespace tovra
