#include "app/providers/backup_providers.h"

#include "app/core/async/spawn.h"
#include "app/providers/core_providers.h"
#include "app/services/backup/backup_service.h"
#include "app/services/backup/dropbox_backup_service.h"
#include "app/services/backup/google_drive_backup_service.h"
#include "app/services/backup/icloud_backup_service.h"
#include "app/services/backup/one_drive_backup_service.h"
#include "app/store/app_repository.h"

namespace tovra {

const Provider<BackupController::Destinations> backupDestinationsProvider(
    [](Ref& ref) {
      PreferencesStore& preferences = *ref.watch(sharedPreferencesProvider);
      std::shared_ptr<CredentialStore> credentials = ref.watch(credentialStoreProvider);
      return BackupController::Destinations{
          std::make_shared<DropboxBackupService>(preferences, credentials),
          std::make_shared<OneDriveBackupService>(preferences, credentials),
          std::make_shared<GoogleDriveBackupService>(preferences, credentials),
          std::make_shared<ICloudBackupService>(preferences),
      };
    },
    {.name = "backupDestinationsProvider"});

const Provider<std::shared_ptr<BackupService>> backupServiceProvider(
    [](Ref& ref) {
      auto directory = [] {
        std::shared_ptr<AppRepository> repository = AppRepository::sharedInstance();
        return repository ? repository->databasesDirectory() : AppRepository::anchorDatabasesPath();
      };
      auto openDatabase = []() -> std::shared_ptr<sqlite::Database> {
        std::shared_ptr<AppRepository> repository = AppRepository::sharedInstance();
        return repository ? repository->localDatabase().database() : nullptr;
      };
      // Read at each restore: the account service exists only once the repository is configured.
      auto currentUserId = [ref]() { return currentUserIdOf(ref.read(supabaseServiceProvider))(); };
      return std::make_shared<BackupService>(*ref.watch(sharedPreferencesProvider), directory, openDatabase,
                                             currentUserId);
    },
    {.name = "backupServiceProvider"});

const NotifierProvider<BackupController> backupControllerProvider(
    [](Ref& ref) {
      auto controller = std::make_shared<BackupController>(ref.watch(backupDestinationsProvider),
                                                           ref.watch(backupServiceProvider));
      spawn(controller->restoreStates(), BackupController::kTag);
      return controller;
    },
    {.name = "backupControllerProvider"});

}  // namespace tovra
