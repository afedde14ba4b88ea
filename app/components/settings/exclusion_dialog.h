// The exclusion dialog of the tracking settings: a field with ADD, the working list with a delete
// button per entry (or "No exclusions added."), and DONE. Every change is stored when it is made, so
// closing saves nothing. Enter in the field does nothing.
//
// Widget names: "exclusion-dialog", "exclusion-field", "exclusion-add", "exclusion-entry" (each row's
// label), "exclusion-remove" (each row's button), "exclusion-empty", "exclusion-done".
#pragma once

#include <memory>
#include <string>

namespace Gtk {
class Widget;
}

namespace tovra {

class ExclusionListEditor;

void openExclusionDialog(Gtk::Widget& context, const std::string& title, std::shared_ptr<ExclusionListEditor> editor);

}  // namespace tovra
