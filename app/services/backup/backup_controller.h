// BackupController: the state behind the backup section of the data settings, per destination, and the
// operations it offers (connect, disconnect, back up now, restore the newest backup).
//
// It lives for the whole run. Right after creation restoreStates() reads each destination's state; each
// operation publishes a new state, and backups and restores mark their destination busy while they run.
// A destination found unauthorized by any operation shows disconnected at once. UI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/platform/state/notifier.h"
#include "app/services/backup/backup_destination.h"
#include "app/services/backup/backup_service.h"
#include "app/services/backup/backup_state.h"

namespace tovra {

class BackupController final : public Notifier<BackupState>, public std::enable_shared_from_this<BackupController> {
 public:
  static constexpr const char* kTag = "BackupProvider";
  using Destinations = std::vector<std::shared_ptr<BackupDestination>>;

  // Starts with the default state for every destination.
  BackupController(Destinations destinations, std::shared_ptr<BackupService> service);

  // Reads each destination's state, one after another; one that fails is logged and skipped.
  Task<void> restoreStates();
  // False for an unknown id, and when the destination refuses or fails (logged).
  Task<bool> connect(std::string providerId, std::string token = "");
  // Nothing for an unknown id.
  Task<void> disconnect(std::string providerId);
  // Fail api "Unknown backup destination" for an unknown id; a destination's failure reaches the caller.
  Task<BackupEntry> backupNow(std::string providerId);
  Task<BackupEntry> restoreLatest(std::string providerId);

  const Destinations& destinations() const { return _destinations; }

 private:
  enum class Operation { backup, restore };
  static Task<void> _restoreStates(std::shared_ptr<BackupController> self);
  static Task<bool> _connect(std::shared_ptr<BackupController> self, std::string providerId, std::string token);
  static Task<void> _disconnect(std::shared_ptr<BackupController> self, std::string providerId);
  static Task<BackupEntry> _run(std::shared_ptr<BackupController> self, std::string providerId, Operation operation);

  std::shared_ptr<BackupDestination> _find(const std::string& providerId) const;
  void _publish(const std::string& providerId, BackupDestinationState state);
  // Not connected, no account, the remembered last backup, not busy.
  BackupDestinationState _disconnectedState(const std::string& providerId) const;

  Destinations _destinations;
  std::shared_ptr<BackupService> _service;
};

}  // namespace tovra
