// Slack's providers: its import service on its host, its connection (a pasted token) and the messages it
// offers for import. It has no two-way sync.
#pragma once

#include "app/providers/integrations/token_import_providers.h"

namespace tovra {

class SlackService;

extern const TokenImportProviders<IntegrationId::slack, SlackService> slackProviders;
inline constexpr const auto& slackConnectionProvider = slackProviders.connection;
inline constexpr const auto& slackImportableCardsProvider = slackProviders.importableCards;

}  // namespace tovra
