// Connecting GitHub from its tile: busy, start the device sign-in, show the device-code dialog and take
// its token, hand the token to the connection notifier, then end the attempt on the tile. A cancelled
// dialog, a flow without a token, a refused token and a failing step all end as one failed attempt (one
// toast). A tile gone before the dialog could open ends the attempt quietly and stops the polling.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/services/integrations/github_device_auth.h"
#include "app/views/integrations/sign_in_surface.h"

namespace tovra {

struct GithubConnectSteps {
  std::function<Task<PendingGithubAuthorization>()> begin;
  // Shows the device-code dialog and waits for it: the token, or none.
  std::function<Task<std::optional<std::string>>(PendingGithubAuthorization)> showDialog;
  std::function<Task<bool>(std::string token)> connect;
};

// Never throws.
Task<void> connectGithub(GithubConnectSteps steps, SignInSurface surface);

}  // namespace tovra
