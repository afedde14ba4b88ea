// The backup operations of the data settings page and the toast each one ends with.
//
// Failures of any type end in the failure toast (logged as a warning), not only BackupException: a
// failure the page did not expect must not leave the user without an answer. A restore refused because
// of the backup itself (another account's, a newer version's, no Tovra database) says which instead.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/core/time/date_time.h"
#include "app/i18n/app_locale.h"
#include "app/services/shell/toast_presenter.h"

namespace tovra {

class BackupController;

struct BackupDestinationRow {
  const char* providerId;
  const char* name;  // the same in every language
  const char* iconName;
  bool asksToken;
};

// Dropbox, OneDrive, Google Drive, iCloud Drive.
const std::array<BackupDestinationRow, 4>& backupDestinationRows();

// The token the user pasted, or none when the dialog was cancelled.
using AskToken = std::function<Task<std::optional<std::string>>()>;

// Connects a destination: a token one asks for its token first (blank or cancelled: nothing happens).
// The toast when the destination refused, else none.
Task<std::optional<ToastRequest>> connectBackupDestination(std::shared_ptr<BackupController> controller,
                                                           BackupDestinationRow row, AskToken askToken);
Task<ToastRequest> runBackupNow(std::shared_ptr<BackupController> controller, BackupDestinationRow row);
Task<ToastRequest> runRestoreLatest(std::shared_ptr<BackupController> controller, BackupDestinationRow row);

// "Last backup: " and the time as a medium date and a time of day of the language.
std::string lastBackupText(const DateTime& at, AppLocale locale);

}  // namespace tovra
