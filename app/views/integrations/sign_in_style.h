// The style classes of the sign-in tiles and their dialogs: "sign-in-tile", "sign-in-tile-icon",
// "sign-in-tile-muted" (grey) and "sign-in-tile-small" (small grey). Installed once, by whoever draws first.
#pragma once

namespace tovra {

void installSignInStyle();

}  // namespace tovra
