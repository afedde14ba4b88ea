// The build's Google app registration and sign-in hosts, as the multi-account Google services take them.
#pragma once

#include "app/providers/integrations/integration_endpoints_provider.h"
#include "app/services/integrations/google_oauth_loopback.h"

namespace tovra {

inline GoogleOAuthClient googleClientOf(const IntegrationEndpoints& endpoints) {
  return GoogleOAuthClient{endpoints.googleIntegrationClientId, endpoints.googleIntegrationClientSecret,
                           endpoints.googleAccountsUrl, endpoints.googleOAuthUrl};
}

}  // namespace tovra
