// A tile or dialog played by a test: its busy flag, its failure toasts and whether it is still shown.
#pragma once

#include "app/views/integrations/sign_in_surface.h"

namespace tovra::testing {

struct SignInRecorder {
  bool shown = true;
  bool busy = false;
  int busyRaised = 0;
  int failures = 0;

  SignInSurface surface() {
    return {[this] { return shown; },
            [this](bool value) {
              busy = value;
              if (value) ++busyRaised;
            },
            [this] { ++failures; }};
  }
};

}  // namespace tovra::testing
