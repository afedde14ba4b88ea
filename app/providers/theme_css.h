// The GTK style sheet of a DesktopTheme.
//
// Besides the rules for the toolkit's own widgets it defines named colours that the app's components
// use in their own style sheets, so a change of look or brightness restyles them too:
//   @tovra_primary  @tovra_on_primary  @tovra_error  @tovra_window_bg  @tovra_surface  @tovra_text
//   @tovra_text_muted  @tovra_divider  @tovra_rail_bg  @tovra_callout_bg
// Style classes: "card", "dialog-card", buttons "filled", "outlined" and "text"; text fields are styled
// as they are.
#pragma once

#include <string>

#include "app/providers/theme_service.h"

namespace tovra {

// "rgba(r,g,b,a)" for a 0xAARRGGBB colour.
std::string cssColour(Argb colour);

std::string themeCss(const DesktopTheme& theme);

}  // namespace tovra
