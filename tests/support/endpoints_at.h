// The build's endpoints with every outside host the integrations reach at `host`, so that one stand-in
// server plays them all.
#pragma once

#include <string>

#include "app/providers/integrations/integration_endpoints_provider.h"

namespace tovra::testing {

inline IntegrationEndpoints endpointsAt(const std::string& host) {
  IntegrationEndpoints endpoints = AppConfig::builtIn();
  for (std::string* url : {&endpoints.integrations["asana"].apiUrl, &endpoints.integrations["github"].apiUrl,
                           &endpoints.integrations["linear"].apiUrl, &endpoints.integrations["monday"].apiUrl,
                           &endpoints.integrations["notion"].apiUrl, &endpoints.integrations["slack"].apiUrl,
                           &endpoints.integrations["todoist"].apiUrl, &endpoints.integrations["trello"].apiUrl,
                           &endpoints.microsoftLoginUrl, &endpoints.microsoftGraphUrl, &endpoints.googleAccountsUrl,
                           &endpoints.googleOAuthUrl, &endpoints.googleApisUrl,
                           &endpoints.integrations["gmail"].apiUrl, &endpoints.integrations["github"].webUrl,
                           &endpoints.integrations["trello"].webUrl})
    *url = host;
  return endpoints;
}

}  // namespace tovra::testing
