// A tile or dialog played by a test: its busy flag, its failure toasts and whether it is still shown.
#pragma once

#include "app/views/integrations/sign_in_surface.h"

namespace tovra::testing {

struct SignInRecorder {
  bool shown = true;
  bool busy = false;
  int busyRaised = 0;
  int failures = 0;
  std::exception_ptr lastCause;

  SignInSurface surface() {
    return {[this] { return shown; },
            [this](bool value) {
              busy = value;
              if (value) ++busyRaised;
            },
            [this](const std::exception_ptr& cause) {
              ++failures;
              lastCause = cause;
            }};
  }
};

}  // namespace tovra::testing
