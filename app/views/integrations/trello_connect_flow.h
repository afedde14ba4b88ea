// Connecting Trello from its tile: busy, start the loopback sign-in, open Trello's page in the browser,
// wait for the token, hand it to the connection notifier, then end the attempt on the tile.
//
// A browser that cannot open cancels the sign-in (its listener closes) and fails at once. Any failing
// step (no free loopback port, a wait that fails with an error, a throwing connect) is logged, closes the
// listener and ends as a failed attempt, so the busy flag always clears.
#pragma once

#include <functional>
#include <string>

#include "app/core/async/task.h"
#include "app/platform/desktop/open_url.h"
#include "app/services/integrations/trello_oauth_loopback.h"
#include "app/views/integrations/sign_in_surface.h"

namespace tovra {

struct TrelloConnectSteps {
  std::function<Task<PendingTrelloAuthorization>()> begin;
  std::function<Task<bool>(std::string token)> connect;
};

// Never throws.
Task<void> connectTrello(TrelloConnectSteps steps, UrlLauncher openUrl, SignInSurface surface);

}  // namespace tovra
