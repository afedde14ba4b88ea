// The GitHub device-code dialog: the one-time code to type on GitHub (selectable, with a copy button),
// a button that opens GitHub's device page, a waiting row and Cancel. Modal; a click outside does not
// close it. It closes itself with the token, or with none when the flow ended without one or the user
// cancelled (the polling is stopped first).
#pragma once

#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/services/integrations/github_device_auth.h"
#include "app/views/integrations/integration_tile_context.h"

namespace Gtk {
class Widget;
}

namespace tovra {

// Opens the dialog over `owner`'s window at once; the task gives its result.
Task<std::optional<std::string>> showGithubDeviceCodeDialog(Gtk::Widget& owner, PendingGithubAuthorization pending,
                                                            const IntegrationTileContext& context);

}  // namespace tovra
