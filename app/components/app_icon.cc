#include "app/components/app_icon.h"

#include <cmath>

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gdkmm/general.h>
#include <gdkmm/pixbuf.h>
#include <gtkmm/image.h>

namespace tovra {

Glib::RefPtr<Gdk::Pixbuf> appIconPixbuf(int size) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, size, size);
  auto cr = Cairo::Context::create(surface);
  const double r = size * 0.22;
  cr->begin_new_sub_path();
  cr->arc(size - r, r, r, -M_PI / 2, 0);
  cr->arc(size - r, size - r, r, 0, M_PI / 2);
  cr->arc(r, size - r, r, M_PI / 2, M_PI);
  cr->arc(r, r, r, M_PI, 3 * M_PI / 2);
  cr->close_path();
  auto gradient = Cairo::LinearGradient::create(0, 0, size, size);
  gradient->add_color_stop_rgb(0, 0.42, 0.36, 0.95);
  gradient->add_color_stop_rgb(1, 0.27, 0.20, 0.78);
  cr->set_source(gradient);
  cr->fill();
  // A clock face: the product tracks time.
  cr->set_source_rgb(1, 1, 1);
  cr->set_line_width(size * 0.08);
  cr->arc(size / 2.0, size / 2.0, size * 0.27, 0, 2 * M_PI);
  cr->stroke();
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  cr->move_to(size / 2.0, size / 2.0);
  cr->line_to(size / 2.0, size * 0.32);
  cr->move_to(size / 2.0, size / 2.0);
  cr->line_to(size * 0.63, size / 2.0);
  cr->stroke();
  return Gdk::Pixbuf::create(surface, 0, 0, size, size);
}

Gtk::Widget* makeAppIcon(int size) {
  auto* image = Gtk::make_managed<Gtk::Image>(appIconPixbuf(size));
  image->set_name("app-icon");
  return image;
}

}  // namespace tovra
