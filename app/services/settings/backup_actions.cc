#include "app/services/settings/backup_actions.h"

#include "app/core/async/capture_failure.h"
#include "app/core/log/app_logger.h"
#include "app/core/time/date_format.h"
#include "app/i18n/locale_settings.h"
#include "app/services/backup/backup_controller.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/settings/feedback_service.h"

namespace tovra {

namespace {

constexpr const char* kTag = "DataSettings";

std::string describe(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

}  // namespace

const std::array<BackupDestinationRow, 4>& backupDestinationRows() {
  static const std::array<BackupDestinationRow, 4> rows = {{
      {"dropbox", "Dropbox", "weather-overcast-symbolic", true},
      {"onedrive", "OneDrive", "network-server-symbolic", true},
      {"gdrive", "Google Drive", "folder-remote-symbolic", true},
      {"icloud", "iCloud Drive", "weather-few-clouds-symbolic", false},
  }};
  return rows;
}

Task<std::optional<ToastRequest>> connectBackupDestination(std::shared_ptr<BackupController> controller,
                                                           BackupDestinationRow row, AskToken askToken) {
  std::string token;
  if (row.asksToken) {
    std::optional<std::string> answer = co_await askToken();
    if (!answer) co_return std::nullopt;
    token = trimWhiteSpace(*answer);
    if (token.empty()) co_return std::nullopt;
  }
  const bool connected = co_await controller->connect(row.providerId, token);
  if (connected) co_return std::nullopt;
  co_return errorToast(row.asksToken ? t().preferences.backup_connect_failed : t().preferences.backup_icloud_unavailable);
}

Task<ToastRequest> runBackupNow(std::shared_ptr<BackupController> controller, BackupDestinationRow row) {
  std::exception_ptr failure = (co_await captureFailure(controller->backupNow(row.providerId))).failure;
  if (!failure) co_return successToast(t().preferences.backup_done_toast({.provider = row.name}));
  AppLogger::warning(kTag, std::string("Backup to ") + row.providerId + " failed", describe(failure));
  co_return errorToast(t().preferences.backup_failed_toast);
}

Task<ToastRequest> runRestoreLatest(std::shared_ptr<BackupController> controller, BackupDestinationRow row) {
  std::exception_ptr failure = (co_await captureFailure(controller->restoreLatest(row.providerId))).failure;
  if (!failure) co_return infoToast(t().preferences.backup_restore_toast);
  AppLogger::warning(kTag, std::string("Restore from ") + row.providerId + " failed", describe(failure));
  if (isBackupFailure(failure, BackupErrorType::otherAccount)) co_return errorToast(t().preferences.backup_restore_other_account_toast);
  if (isBackupFailure(failure, BackupErrorType::newerVersion)) co_return errorToast(t().preferences.backup_restore_newer_version_toast);
  if (isBackupFailure(failure, BackupErrorType::notRecordsDatabase))
    co_return errorToast(t().preferences.backup_restore_not_database_toast);
  co_return errorToast(t().preferences.backup_restore_failed_toast);
}

std::string lastBackupText(const DateTime& at, AppLocale locale) {
  // Numeric medium dates where the month names would be English otherwise.
  const char* pattern = "MMM d, y h:mm a";
  switch (locale) {
    case AppLocale::en: break;
    case AppLocale::de:
    case AppLocale::ru: pattern = "dd.MM.y HH:mm"; break;
    case AppLocale::es:
    case AppLocale::fr:
    case AppLocale::it:
    case AppLocale::pt: pattern = "dd/MM/y HH:mm"; break;
    case AppLocale::ja:
    case AppLocale::zh: pattern = "y/MM/dd HH:mm"; break;
    case AppLocale::ko: pattern = "y. M. d. HH:mm"; break;
  }
  return t().preferences.backup_last_backup({.time = DateFormat(pattern).format(at)});
}

}  // namespace tovra
