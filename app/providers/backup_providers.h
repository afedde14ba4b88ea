// The backups of the records database in the provider graph.
//
//   backupDestinationsProvider   Dropbox, OneDrive, Google Drive, iCloud, in this order, each online one
//                                with its own HTTP client and the configured base address
//   backupServiceProvider        the backup service over the databases directory, the open database and
//                                the signed-in user (whose records a restored backup must hold)
//   backupControllerProvider     the state of the backup settings; lives for the whole run and starts
//                                reading the destinations' states as soon as it is made
#pragma once

#include <memory>
#include <vector>

#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/provider.h"
#include "app/services/backup/backup_controller.h"

namespace tovra {

class BackupDestination;
class BackupService;

extern const Provider<BackupController::Destinations> backupDestinationsProvider;
extern const Provider<std::shared_ptr<BackupService>> backupServiceProvider;
extern const NotifierProvider<BackupController> backupControllerProvider;

}  // namespace tovra
