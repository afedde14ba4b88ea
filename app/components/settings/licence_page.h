// The open-source licences: the toolkit's standard about dialog with the app's name, version label and
// icon, and the licences of the libraries the app is linked with.
#pragma once

#include <string>

namespace Gtk {
class Widget;
}

namespace tovra {

void openLicencePage(Gtk::Widget& context, const std::string& versionLabel);

}  // namespace tovra
