// Style sheets of the app's own components, added to the screen once each (which ones is process-wide,
// as the screen is).
//
// They use the named colours of the theme's style sheet (@tovra_primary and the others, see
// app/providers/theme_css.h), so a change of look restyles them without reinstalling anything.
#pragma once

namespace tovra {

// Adds `css` to the default screen under `id` unless a sheet with that id is there already.
void installComponentStyle(const char* id, const char* css);

}  // namespace tovra
