// ensureAccessibilityPermission: asks whether the app may read other windows and, if not, explains why
// in a modal dialog. On this desktop the check always answers granted, so the dialog never opens.
//
// The dialog ("accessibility-permission-dialog") has a text button "accessibility-permission-not-now"
// that closes it and a filled button "accessibility-permission-grant" that closes it and asks again.
#pragma once

#include <functional>

#include "app/core/async/task.h"

namespace Gtk {
class Widget;
}

namespace tovra {

// The tracking service's permission check (true: granted).
using AccessibilityPermissionCheck = std::function<Task<bool>()>;

// `context` is the view asking; nothing is shown once it is gone.
Task<void> ensureAccessibilityPermission(Gtk::Widget& context, AccessibilityPermissionCheck check);

}  // namespace tovra
