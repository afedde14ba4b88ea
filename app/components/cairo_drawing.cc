#include "app/components/cairo_drawing.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace tovra::cairo_drawing {

void setColor(cairo_t* cr, std::uint32_t argb, double opacity) {
  const double a = ((argb >> 24) & 0xFF) / 255.0;
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        a * opacity);
}

void setInk(cairo_t* cr, bool isDark, double opacity) {
  const double v = isDark ? 1.0 : 0.0;
  cairo_set_source_rgba(cr, v, v, v, opacity);
}

void roundedRect(cairo_t* cr, double x, double y, double width, double height, double radius) {
  const double r = std::max(0.0, std::min({radius, width / 2, height / 2}));
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + width - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + width - r, y + height - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + height - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

namespace {

PangoLayout* layoutOf(cairo_t* cr, const std::string& text, const TextStyle& style) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, "sans-serif");
  pango_font_description_set_absolute_size(font, style.sizePx * PANGO_SCALE);
  pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  return layout;
}

}  // namespace

double textWidth(cairo_t* cr, const std::string& text, const TextStyle& style) {
  PangoLayout* layout = layoutOf(cr, text, style);
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  g_object_unref(layout);
  return width;
}

double drawText(cairo_t* cr, const std::string& text, double x, double y, const TextStyle& style) {
  PangoLayout* layout = layoutOf(cr, text, style);
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  double left = x;
  if (style.align == TextAlign::centre) left = x - width / 2.0;
  if (style.align == TextAlign::right) left = x - width;
  cairo_move_to(cr, left, y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  return width;
}

}  // namespace tovra::cairo_drawing
