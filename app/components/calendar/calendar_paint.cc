#include "app/components/calendar/calendar_paint.h"

#include <cmath>
#include <cstdio>

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/widget.h>
#include <pangomm/layout.h>

namespace tovra::calendar_paint {

Gdk::RGBA themeColour(Gtk::Widget& widget, const char* name) {
  Gdk::RGBA colour;
  if (!widget.get_style_context()->lookup_color(name, colour)) colour.set_rgba(0.5, 0.5, 0.5, 1.0);
  return colour;
}

Gdk::RGBA fromArgb(std::uint32_t argb, double alpha) {
  Gdk::RGBA colour;
  colour.set_rgba(((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                  ((argb >> 24) & 0xFF) / 255.0 * alpha);
  return colour;
}

void setColour(const Cairo::RefPtr<Cairo::Context>& cr, const Gdk::RGBA& colour, double alpha) {
  cr->set_source_rgba(colour.get_red(), colour.get_green(), colour.get_blue(), colour.get_alpha() * alpha);
}

void roundedRect(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double width, double height, double radius) {
  const double r = std::max(0.0, std::min({radius, width / 2, height / 2}));
  cr->begin_new_sub_path();
  cr->arc(x + width - r, y + r, r, -M_PI / 2, 0);
  cr->arc(x + width - r, y + height - r, r, 0, M_PI / 2);
  cr->arc(x + r, y + height - r, r, M_PI / 2, M_PI);
  cr->arc(x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cr->close_path();
}

namespace {
Glib::RefPtr<Pango::Layout> layoutFor(Gtk::Widget& widget, const std::string& text, TextStyle style) {
  auto layout = widget.create_pango_layout(text);
  Pango::FontDescription font = widget.get_style_context()->get_font();
  font.set_absolute_size(style.sizePt * PANGO_SCALE);  // logical pixels, as the CSS sizes
  font.set_weight(style.bold ? Pango::WEIGHT_BOLD : style.semiBold ? Pango::WEIGHT_SEMIBOLD : Pango::WEIGHT_NORMAL);
  layout->set_font_description(font);
  return layout;
}
}  // namespace

double drawLine(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget, const std::string& text, double x, double y,
                double maxWidth, TextStyle style, const Gdk::RGBA& colour, double alpha) {
  auto layout = layoutFor(widget, text, style);
  layout->set_width(static_cast<int>(std::max(0.0, maxWidth) * PANGO_SCALE));
  layout->set_ellipsize(Pango::ELLIPSIZE_END);
  int width = 0, height = 0;
  layout->get_pixel_size(width, height);
  setColour(cr, colour, alpha);
  cr->move_to(x, y);
  layout->show_in_cairo_context(cr);
  return height;
}

double drawWrapped(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget, const std::string& text, double x,
                   double y, double maxWidth, int maxLines, TextStyle style, const Gdk::RGBA& colour) {
  auto layout = layoutFor(widget, text, style);
  layout->set_width(static_cast<int>(std::max(0.0, maxWidth) * PANGO_SCALE));
  layout->set_wrap(Pango::WRAP_WORD_CHAR);
  layout->set_ellipsize(Pango::ELLIPSIZE_END);
  layout->set_height(-std::max(1, maxLines));  // negative: a number of lines
  int width = 0, height = 0;
  layout->get_pixel_size(width, height);
  setColour(cr, colour);
  cr->move_to(x, y);
  layout->show_in_cairo_context(cr);
  return height;
}

WrappedSize wrappedSize(Gtk::Widget& widget, const std::string& text, double maxWidth, TextStyle style) {
  auto layout = layoutFor(widget, text, style);
  layout->set_width(static_cast<int>(std::max(0.0, maxWidth) * PANGO_SCALE));
  layout->set_wrap(Pango::WRAP_WORD_CHAR);
  return {std::max(1, layout->get_line_count()), lineHeight(widget, style)};
}

double lineHeight(Gtk::Widget& widget, TextStyle style) {
  int width = 0, height = 0;
  layoutFor(widget, "Ag", style)->get_pixel_size(width, height);
  return height;
}

double lineWidth(Gtk::Widget& widget, const std::string& text, TextStyle style) {
  int width = 0, height = 0;
  layoutFor(widget, text, style)->get_pixel_size(width, height);
  return width;
}

void setWidgetCss(Gtk::Widget& widget, const std::string& css) {
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(css);
  widget.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
}

std::string cssRgba(std::uint32_t argb, double alpha) {
  char text[64];
  std::snprintf(text, sizeof text, "rgba(%u,%u,%u,%.3f)", (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF,
                ((argb >> 24) & 0xFF) / 255.0 * alpha);
  return text;
}

}  // namespace tovra::calendar_paint
