#include "app/views/screen_placeholder.h"

#include <glibmm/markup.h>
#include <gtkmm/label.h>

namespace tovra {

ScreenPlaceholder::ScreenPlaceholder(const std::string& widgetName, const std::string& title)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8) {
  set_name(widgetName);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  auto* heading = Gtk::make_managed<Gtk::Label>();
  heading->set_markup("<span size='x-large' weight='bold'>" + Glib::Markup::escape_text(title) + "</span>");
  heading->set_name(widgetName + "-title");
  auto* note = Gtk::make_managed<Gtk::Label>("This screen is not built yet.");
  note->get_style_context()->add_class("dim-label");
  pack_start(*heading, Gtk::PACK_SHRINK);
  pack_start(*note, Gtk::PACK_SHRINK);
  show_all_children();
}

}  // namespace tovra
