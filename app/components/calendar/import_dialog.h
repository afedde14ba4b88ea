// The import dialog of one outside source, drawn from its ImportDialogModel: a progress indicator, the
// failure, the empty text or one check row per card, then Cancel and Import Selected. The caller feeds
// the model the cards and imported ids (and may hand over what does so, to be kept while the dialog is
// open); closing the dialog detaches the model.
//
// Widget names: "<provider>-import-dialog", "<provider>-card-<id>" (each row's check box),
// "<provider>-import-selected", "import-dialog-spinner", "import-dialog-error", "import-dialog-empty",
// "import-dialog-cancel".
#pragma once

#include <memory>
#include <string>

namespace Gtk {
class Widget;
}

namespace tovra {

class ImportDialogModel;

void openImportDialog(Gtk::Widget& context, const std::string& providerId, const std::string& title,
                      std::shared_ptr<ImportDialogModel> model, std::shared_ptr<void> whileOpen = nullptr);

}  // namespace tovra
