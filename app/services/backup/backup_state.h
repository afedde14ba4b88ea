// What the backup section of the data settings shows, per destination: connected or not, the account,
// the last backup and whether an operation runs. Immutable values; a change makes a new state.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "app/core/time/date_time.h"

namespace tovra {

struct BackupDestinationState {
  bool connected = false;
  std::optional<std::string> accountName;
  std::optional<DateTime> lastBackupAt;  // local time
  bool busy = false;

  // The fields to replace; one left empty keeps its current value.
  struct Changes {
    std::optional<bool> connected;
    std::optional<std::string> accountName;
    std::optional<DateTime> lastBackupAt;
    std::optional<bool> busy;
  };
  BackupDestinationState copyWith(Changes changes) const;

  friend bool operator==(const BackupDestinationState&, const BackupDestinationState&) = default;
};

struct BackupState {
  std::map<std::string, BackupDestinationState> destinations;  // by provider id

  // The destination's state, or the default one when the map has none.
  BackupDestinationState of(const std::string& providerId) const;
  // A copy with the destination's state replaced.
  BackupState with(const std::string& providerId, BackupDestinationState state) const;

  friend bool operator==(const BackupState&, const BackupState&) = default;
};

}  // namespace tovra
