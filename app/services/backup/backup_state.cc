#include "app/services/backup/backup_state.h"

#include <utility>

namespace tovra {

BackupDestinationState BackupDestinationState::copyWith(Changes changes) const {
  BackupDestinationState next = *this;
  if (changes.connected) next.connected = *changes.connected;
  if (changes.accountName) next.accountName = std::move(changes.accountName);
  if (changes.lastBackupAt) next.lastBackupAt = changes.lastBackupAt;
  if (changes.busy) next.busy = *changes.busy;
  return next;
}

BackupDestinationState BackupState::of(const std::string& providerId) const {
  const auto found = destinations.find(providerId);
  return found == destinations.end() ? BackupDestinationState{} : found->second;
}

BackupState BackupState::with(const std::string& providerId, BackupDestinationState state) const {
  BackupState next = *this;
  next.destinations[providerId] = std::move(state);
  return next;
}

}  // namespace tovra
