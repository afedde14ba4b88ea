// Drawing helpers the calendar's views share: theme colours looked up by name, colours with alpha,
// rounded rectangles, and one line of text cut to a width.
#pragma once

#include <cstdint>
#include <string>

#include <cairomm/context.h>
#include <gdkmm/rgba.h>

namespace Gtk {
class Widget;
}

namespace tovra::calendar_paint {

// A named colour of the theme's style sheet ("tovra_primary", …) as the widget sees it.
Gdk::RGBA themeColour(Gtk::Widget& widget, const char* name);
Gdk::RGBA fromArgb(std::uint32_t argb, double alpha = 1.0);
void setColour(const Cairo::RefPtr<Cairo::Context>& cr, const Gdk::RGBA& colour, double alpha = 1.0);
void roundedRect(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double width, double height, double radius);

struct TextStyle {
  double sizePt = 12;  // logical pixels
  bool bold = false;
  bool semiBold = false;
};
// One line at (x, y) (its top), ended with an ellipsis beyond `maxWidth`. Returns its height.
double drawLine(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget, const std::string& text, double x, double y,
                double maxWidth, TextStyle style, const Gdk::RGBA& colour, double alpha = 1.0);
// `text` wrapped at `maxWidth` (between words, inside a word too long for a line) on at most
// `maxLines` lines, the last ended with an ellipsis when the text needs more. Returns its height.
double drawWrapped(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& widget, const std::string& text, double x,
                   double y, double maxWidth, int maxLines, TextStyle style, const Gdk::RGBA& colour);
// How many lines `text` takes wrapped so, and the height of one line of that style.
struct WrappedSize {
  int lines = 1;
  double lineHeight = 0;
};
WrappedSize wrappedSize(Gtk::Widget& widget, const std::string& text, double maxWidth, TextStyle style);
// The height of one line of that style.
double lineHeight(Gtk::Widget& widget, TextStyle style);
// The width one line of text takes.
double lineWidth(Gtk::Widget& widget, const std::string& text, TextStyle style);

// A style sheet for this widget alone (a per-item colour).
void setWidgetCss(Gtk::Widget& widget, const std::string& css);
// "rgba(r,g,b,a)".
std::string cssRgba(std::uint32_t argb, double alpha);

}  // namespace tovra::calendar_paint
