#include "app/providers/theme_css.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace tovra {

namespace {

// Sizes print without trailing zeros: 1 -> "1", 0.5 -> "0.5".
std::string num(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

std::string px(double v) { return num(v) + "px"; }

int weight(FontWeight w) { return static_cast<int>(w); }

// A soft drop shadow standing for an elevation; none when flat.
std::string shadow(double elevation) {
  if (elevation <= 0) return "none";
  return "0 " + px(elevation * 0.5) + " " + px(elevation * 1.5) + " rgba(0,0,0,0.22)";
}

// An outline that may be thinner than a pixel: drawn as a shadow spread, which GTK renders fractionally,
// so layout does not change with the width.
std::string outline(double width, const char* colour) {
  return "0 0 0 " + px(width) + " " + colour;
}

std::string joinShadows(const std::string& a, const std::string& b) {
  if (a == "none") return b;
  if (b == "none") return a;
  return a + ", " + b;
}

}  // namespace

std::string cssColour(Argb c) {
  const unsigned a = (c >> 24) & 0xFF, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "rgba(%u,%u,%u,%s)", r, g, b, num(std::round(a / 255.0 * 1000) / 1000).c_str());
  return buffer;
}

std::string themeCss(const DesktopTheme& t) {
  const bool dark = t.isDark();
  std::ostringstream css;
  auto define = [&css](const char* name, Argb colour) { css << "@define-color " << name << " " << cssColour(colour) << ";\n"; };
  define("tovra_primary", t.primary);
  define("tovra_on_primary", t.onPrimary);
  define("tovra_error", t.error);
  define("tovra_window_bg", t.windowBackground);
  define("tovra_surface", t.surface);
  define("tovra_text", t.onSurface);
  define("tovra_text_muted", t.onSurfaceMuted);
  define("tovra_divider", t.divider);
  define("tovra_rail_bg", dark ? 0xFF1A1A1A : 0xFFEBEBEB);
  define("tovra_callout_bg", dark ? 0xFF1A1F2B : 0xFFFFFFFF);
  css << "\n";

  // A change of look or brightness fades over 200 ms.
  css << "window, window.background, .tovra-root {\n"
         "  background-color: @tovra_window_bg;\n"
         "  color: @tovra_text;\n"
         "  transition: background-color 200ms linear, color 200ms linear;\n"
         "}\n";
  if (t.fontFamily) css << "window, window * { font-family: \"" << *t.fontFamily << "\", sans-serif; }\n";
  css << "*:selected, selection { background-color: @tovra_primary; color: @tovra_on_primary; }\n";

  // Title bar: the window's background, no elevation.
  css << "headerbar, .titlebar {\n"
         "  background-image: none;\n"
         "  background-color: @tovra_window_bg;\n"
         "  box-shadow: none;\n"
         "  border-color: @tovra_divider;\n"
         "  color: @tovra_text;\n"
         "}\n"
         "headerbar .title, .titlebar .title {\n"
         "  font-size: " << px(t.titleBar.fontSizePt) << ";\n"
         "  font-weight: " << weight(t.titleBar.weight) << ";\n"
         "}\n";

  css << ".card {\n"
         "  background-color: @tovra_surface;\n"
         "  border-radius: " << px(t.card.radius) << ";\n"
         "  border: none;\n"
         "  box-shadow: " << joinShadows(outline(t.card.outlineWidth, "@tovra_divider"), shadow(t.card.elevation)) << ";\n"
         "  transition: background-color 200ms linear;\n"
         "}\n";
  css << "dialog, messagedialog { background-color: @tovra_surface; }\n"
         ".dialog-card {\n"
         "  background-color: @tovra_surface;\n"
         "  border-radius: " << px(t.dialog.radius) << ";\n"
         "  box-shadow: " << joinShadows(outline(t.dialog.outlineWidth, "@tovra_divider"), shadow(t.dialog.elevation)) << ";\n"
         "}\n";

  const std::string padding = px(t.buttonPaddingVertical) + " " + px(t.buttonPaddingHorizontal);
  css << "button.filled, button.outlined, button.text {\n"
         "  padding: " << padding << ";\n"
         "  font-size: " << px(t.buttonFontSizePt) << ";\n"
         "  background-image: none;\n"
         "  text-shadow: none;\n"
         "  -gtk-icon-shadow: none;\n"
         "}\n";
  css << "button.filled {\n"
         "  background-color: @tovra_primary;\n"
         "  color: @tovra_on_primary;\n"
         "  font-weight: " << weight(t.filledButton.weight) << ";\n"
         "  border: none;\n"
         "  border-radius: " << px(t.filledButton.radius) << ";\n"
         "  box-shadow: " << shadow(t.filledButton.elevation) << ";\n"
         "}\n"
         "button.filled:hover { background-color: shade(@tovra_primary, 1.08); }\n"
         "button.filled:active { background-color: shade(@tovra_primary, 0.92); }\n"
         "button.filled label { color: @tovra_on_primary; }\n";
  css << "button.outlined {\n"
         "  background-color: transparent;\n"
         "  color: " << cssColour(t.outlinedButton.text) << ";\n"
         "  font-weight: " << weight(t.outlinedButton.weight) << ";\n"
         "  border: 1px solid " << cssColour(t.outlinedButton.outline) << ";\n"
         "  border-radius: " << px(t.outlinedButton.radius) << ";\n"
         "  box-shadow: none;\n"
         "}\n"
         "button.outlined label { color: " << cssColour(t.outlinedButton.text) << "; }\n"
         "button.outlined:hover { background-color: alpha(@tovra_primary, 0.06); }\n";
  css << "button.text {\n"
         "  background-color: transparent;\n"
         "  color: @tovra_primary;\n"
         "  border: none;\n"
         "  box-shadow: none;\n"
         "}\n"
         "button.text label { color: @tovra_primary; }\n"
         "button.text:hover { background-color: alpha(@tovra_primary, 0.08); }\n";

  // Text fields: a 1-pixel border in the outline colour; focused, the primary colour at its own width
  // (the part beyond the border is an inner shadow, so the text does not move).
  const auto& f = t.textField;
  css << "entry {\n"
         "  min-height: 0;\n"
         "  background-image: none;\n"
         "  background-color: " << cssColour(f.fill) << ";\n"
         "  color: @tovra_text;\n"
         "  border: " << px(f.borderWidth) << " solid @tovra_divider;\n"
         "  border-radius: " << px(f.radius) << ";\n"
         "  padding: " << px(f.paddingVertical) << " " << px(f.paddingHorizontal) << ";\n"
         "  box-shadow: none;\n"
         "}\n"
         "entry:focus {\n"
         "  border-color: @tovra_primary;\n"
         "  box-shadow: inset 0 0 0 " << px(f.focusedBorderWidth - f.borderWidth) << " @tovra_primary;\n"
         "}\n";
  return css.str();
}

}  // namespace tovra
