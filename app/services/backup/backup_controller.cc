#include "app/services/backup/backup_controller.h"

#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/error_text.h"
#include "app/services/backup/backup_exception.h"

namespace tovra {
namespace {

BackupState initialState(const BackupController::Destinations& destinations) {
  BackupState state;
  for (const auto& destination : destinations) state.destinations[destination->providerId()] = {};
  return state;
}

}  // namespace

BackupController::BackupController(Destinations destinations, std::shared_ptr<BackupService> service)
    : Notifier(initialState(destinations)), _destinations(std::move(destinations)), _service(std::move(service)) {}

std::shared_ptr<BackupDestination> BackupController::_find(const std::string& providerId) const {
  for (const auto& destination : _destinations)
    if (destination->providerId() == providerId) return destination;
  return nullptr;
}

void BackupController::_publish(const std::string& providerId, BackupDestinationState state) {
  setState(this->state().with(providerId, std::move(state)));
}

BackupDestinationState BackupController::_disconnectedState(const std::string& providerId) const {
  return BackupDestinationState{false, std::nullopt, _service->lastBackupAt(providerId), false};
}

Task<void> BackupController::restoreStates() { return _restoreStates(shared_from_this()); }

Task<void> BackupController::_restoreStates(std::shared_ptr<BackupController> self) {
  for (const auto& destination : self->_destinations) {
    const std::string id = destination->providerId();
    Captured<bool> connected = co_await captureFailure(destination->isConnected());
    if (connected.failure) {
      AppLogger::warning(kTag, "Restoring " + id + " backup connection failed", errorText(connected.failure));
      continue;
    }
    BackupDestinationState state = self->state().of(id);
    state.connected = *connected.value;
    state.accountName = state.connected ? destination->connectedAccountName() : std::nullopt;
    state.lastBackupAt = self->_service->lastBackupAt(id);
    self->_publish(id, std::move(state));
  }
}

Task<bool> BackupController::connect(std::string providerId, std::string token) {
  return _connect(shared_from_this(), std::move(providerId), std::move(token));
}

Task<bool> BackupController::_connect(std::shared_ptr<BackupController> self, std::string providerId, std::string token) {
  std::shared_ptr<BackupDestination> destination = self->_find(providerId);
  if (!destination) co_return false;
  Captured<bool> outcome = co_await captureFailure(destination->connect(std::move(token)));
  if (outcome.failure)
    AppLogger::warning(kTag, "Backup connect failed for " + providerId, errorText(outcome.failure));
  const bool connected = outcome.value.value_or(false);
  // A destination that failed to connect keeps no account either (see OnlineBackupDestination::connect).
  BackupDestinationState state = self->state().of(providerId);
  state.connected = connected;
  state.accountName = connected ? destination->connectedAccountName() : std::nullopt;
  self->_publish(providerId, std::move(state));
  co_return connected;
}

Task<void> BackupController::disconnect(std::string providerId) {
  return _disconnect(shared_from_this(), std::move(providerId));
}

Task<void> BackupController::_disconnect(std::shared_ptr<BackupController> self, std::string providerId) {
  std::shared_ptr<BackupDestination> destination = self->_find(providerId);
  if (!destination) co_return;
  co_await destination->disconnect();
  self->_publish(providerId, self->_disconnectedState(providerId));
}

Task<BackupEntry> BackupController::backupNow(std::string providerId) {
  return _run(shared_from_this(), std::move(providerId), Operation::backup);
}

Task<BackupEntry> BackupController::restoreLatest(std::string providerId) {
  return _run(shared_from_this(), std::move(providerId), Operation::restore);
}

Task<BackupEntry> BackupController::_run(std::shared_ptr<BackupController> self, std::string providerId,
                                         Operation operation) {
  std::shared_ptr<BackupDestination> destination = self->_find(providerId);
  if (!destination) throw BackupException(BackupErrorType::api, "Unknown backup destination");
  self->_publish(providerId, self->state().of(providerId).copyWith({.busy = true}));

  Task<BackupEntry> work = operation == Operation::backup ? self->_service->backupNow(destination)
                                                          : self->_service->restoreLatest(destination);
  Captured<BackupEntry> outcome = co_await captureFailure(std::move(work));

  BackupDestinationState state = self->state().of(providerId);
  state.busy = false;
  if (outcome.value && operation == Operation::backup) state.lastBackupAt = self->_service->lastBackupAt(providerId);
  if (isBackupFailure(outcome.failure, BackupErrorType::unauthorized)) {
    state.connected = false;
    state.accountName = std::nullopt;
  }
  self->_publish(providerId, std::move(state));
  if (outcome.failure) std::rethrow_exception(outcome.failure);
  co_return std::move(*outcome.value);
}

}  // namespace tovra
