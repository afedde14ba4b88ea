// Small cairo helpers the charts share: ARGB colours, rounded rectangles and one line of text.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace tovra::cairo_drawing {

// The ARGB colour with its own alpha multiplied by `opacity`.
void setColor(cairo_t* cr, std::uint32_t argb, double opacity = 1.0);
// White on a dark theme, black on a light one, at `opacity`.
void setInk(cairo_t* cr, bool isDark, double opacity);
void roundedRect(cairo_t* cr, double x, double y, double width, double height, double radius);

enum class TextAlign { left, centre, right };
struct TextStyle {
  double sizePx = 11;
  bool bold = false;
  TextAlign align = TextAlign::left;
};
// One line whose top is at `y`; `x` is its left edge, centre or right edge by the alignment. Gives its
// width.
double drawText(cairo_t* cr, const std::string& text, double x, double y, const TextStyle& style);
double textWidth(cairo_t* cr, const std::string& text, const TextStyle& style);

}  // namespace tovra::cairo_drawing
