#include "app/views/integrations/sign_in_style.h"

#include "app/components/component_style.h"

namespace tovra {

void installSignInStyle() {
  installComponentStyle("sign-in-tile", R"css(
.sign-in-tile { padding: 14px 16px; }
.sign-in-tile-icon { color: @tovra_primary; }
.sign-in-tile button { font-size: 12px; font-weight: bold; min-height: 0; padding: 6px 16px; }
.sign-in-tile-muted { color: @tovra_text_muted; }
.sign-in-tile-small { color: @tovra_text_muted; font-size: 12px; }
)css");
}

}  // namespace tovra
