#include "app/components/settings/licence_page.h"

#include <memory>

#include <glibmm/main.h>
#include <gtkmm/aboutdialog.h>
#include <gtkmm/window.h>

#include "app/components/app_icon.h"
#include "app/components/dialog_parent.h"

namespace tovra {

namespace {

constexpr const char* kLicences =
    "Tovra uses the following open-source software:\n\n"
    "GTK 3, gtkmm 3, GLib, glibmm, Pango, GdkPixbuf — GNU LGPL 2.1 or later\n"
    "cairo — GNU LGPL 2.1 or Mozilla Public License 1.1\n"
    "libsoup 3 and glib-networking — GNU LGPL 2 or later\n"
    "libsecret — GNU LGPL 2.1 or later\n"
    "AT-SPI 2 — GNU LGPL 2.1 or later\n"
    "libayatana-appindicator — GNU LGPL 2.1 / 3\n"
    "Xlib (libX11) — MIT/X11 License\n"
    "SQLite — public domain\n"
    "nlohmann/json — MIT License\n"
    "PCRE2 — BSD License (3-clause)\n"
    "libuuid (util-linux) — BSD License (3-clause)\n";

}  // namespace

void openLicencePage(Gtk::Widget& context, const std::string& versionLabel) {
  auto dialog = std::make_shared<Gtk::AboutDialog>();
  dialog->set_name("licence-page");
  dialog->set_program_name("Tovra");
  dialog->set_version(versionLabel);
  dialog->set_logo(appIconPixbuf(96));
  dialog->set_license(kLicences);
  dialog->set_wrap_license(true);
  dialog->set_modal(true);
  setDialogParent(*dialog, context);
  dialog->signal_response().connect([dialog](int) mutable {
    dialog->hide();
    Glib::signal_idle().connect_once([keep = std::move(dialog)] {});
  });
  dialog->show();
}

}  // namespace tovra
