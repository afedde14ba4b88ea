// Stand-in tiles until the sign-in tiles land: a row with the service's name.
#include "app/views/integrations/sign_in_tiles.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

namespace tovra {
namespace {

Gtk::Widget* standInTile(const char* name, const char* widgetName) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_name(widgetName);
  row->property_margin() = 14;
  auto* label = Gtk::make_managed<Gtk::Label>(name);
  label->set_xalign(0);
  row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  return row;
}

}  // namespace

Gtk::Widget* makeGoogleCalendarTile(const IntegrationTileContext&) {
  return standInTile("Google Calendar", "google-calendar-tile");
}
Gtk::Widget* makeAppleCalendarTile(const IntegrationTileContext&) {
  return standInTile("Apple Calendar", "apple-calendar-tile");
}
Gtk::Widget* makeTrelloTile(const IntegrationTileContext&) { return standInTile("Trello", "trello-tile"); }
Gtk::Widget* makeGithubTile(const IntegrationTileContext&) { return standInTile("GitHub", "github-tile"); }
Gtk::Widget* makeGmailTile(const IntegrationTileContext&) { return standInTile("Gmail", "gmail-tile"); }

}  // namespace tovra
