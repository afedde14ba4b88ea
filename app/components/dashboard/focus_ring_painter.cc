#include "app/components/dashboard/focus_ring_painter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/components/cairo_drawing.h"
#include "app/services/dashboard/focus_band.h"

namespace tovra {

void FocusRingPainter::paint(cairo_t* cr, double size) const {
  constexpr double kStroke = 8;
  const double c = size / 2;
  const double r = c - kStroke / 2;
  cairo_set_line_width(cr, kStroke);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_path(cr);
  cairo_arc(cr, c, c, r, 0, 2 * M_PI);
  cairo_drawing::setInk(cr, isDark, isDark ? 0.08 : 0.06);
  cairo_stroke(cr);

  const double fraction = std::isfinite(score) ? std::clamp(score / 100.0, 0.0, 1.0) : 0.0;
  if (fraction > 0) {
    cairo_new_path(cr);
    if (fraction >= 1) {
      cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    } else {
      cairo_arc(cr, c, c, r, -M_PI / 2, -M_PI / 2 + fraction * 2 * M_PI);
    }
    cairo_drawing::setColor(cr, kGreen);
    cairo_stroke(cr);
  }

  cairo_drawing::setInk(cr, isDark, 0.87);
  constexpr double kDigits = 26;
  cairo_drawing::drawText(cr, std::to_string(focusScoreWhole(score)), c, c - kDigits * 0.62,
                          {.sizePx = kDigits, .bold = true, .align = cairo_drawing::TextAlign::centre});
}

}  // namespace tovra
