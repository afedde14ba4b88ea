#include "app/services/integrations/integration_catalogue.h"

namespace tovra {

const IntegrationRow* integrationRow(std::string_view providerId) {
  for (const IntegrationRow& row : kIntegrations)
    if (row.providerId == providerId) return &row;
  return nullptr;
}

}  // namespace tovra
