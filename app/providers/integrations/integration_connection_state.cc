#include "app/providers/integrations/integration_connection_state.h"

namespace tovra {

std::string connectionStatusText(IntegrationId id, ConnectionStatus status) {
  const char* value = "disconnected";
  if (status == ConnectionStatus::connecting) value = "connecting";
  if (status == ConnectionStatus::connected) value = "connected";
  return std::string(integrationRow(id).connectionStatusName) + "." + value;
}

}  // namespace tovra
