// The connection state of the single-connection integrations: ConnectionState<K> is the state type of
// integration K; its text form takes the status name from K's catalogue row.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "app/services/integrations/integration_catalogue.h"

namespace tovra {

enum class ConnectionStatus { disconnected, connecting, connected };

// The row's status name and the value: "<connectionStatusName>.connected".
std::string connectionStatusText(IntegrationId id, ConnectionStatus status);

template <IntegrationId K>
struct ConnectionState {
  ConnectionStatus status = ConnectionStatus::disconnected;
  std::optional<std::string> accountName;  // only when connected, and only when the service has one

  static ConnectionState disconnected() { return {}; }
  static ConnectionState connecting() { return {ConnectionStatus::connecting, std::nullopt}; }
  static ConnectionState connected(std::optional<std::string> name) { return {ConnectionStatus::connected, std::move(name)}; }

  std::string statusText() const { return connectionStatusText(K, status); }
  friend bool operator==(const ConnectionState&, const ConnectionState&) = default;
};

}  // namespace tovra
