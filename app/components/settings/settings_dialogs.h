// The small dialogs of the settings pages, each awaited by the page that opens it. A dialog closed
// without an answer (Escape, the window closed) counts as no answer.
//
// Widget names: "settings-confirm-dialog" with "settings-confirm-cancel" and "settings-confirm-ok";
// "backup-token-dialog" with "backup-token-field", "backup-token-cancel" and "backup-token-submit".
#pragma once

#include <optional>
#include <string>

#include "app/core/async/task.h"

namespace Gtk {
class Widget;
}

namespace tovra {

// True only when the confirm button was pressed.
Task<bool> askConfirmation(Gtk::Widget& context, std::string title, std::string text, std::string cancelLabel,
                           std::string confirmLabel);

// The pasted token as typed, or none when cancelled.
Task<std::optional<std::string>> askBackupToken(Gtk::Widget& context, std::string providerName);

}  // namespace tovra
