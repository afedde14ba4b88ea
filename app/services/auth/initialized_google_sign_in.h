// The platform's own Google sign-in and its one-time initialisation.
//
// This desktop has no native Google sign-in: initialising it fails, and the backend account service
// then signs in through the browser instead (signInWithOAuthLoopback). installGoogleSignIn() wires
// both into SupabaseService.
#pragma once

#include <exception>
#include <memory>

#include "app/core/async/single_flight.h"
#include "app/core/async/task.h"

namespace tovra {

class PlatformGoogleSignIn {
 public:
  // The process's object.
  static std::shared_ptr<PlatformGoogleSignIn> instance();

  // Fails: there is no native Google sign-in here.
  Task<void> initialize();
  // Fails likewise; only reached after a successful initialisation.
  Task<void> authenticate();

 private:
  friend Task<std::shared_ptr<PlatformGoogleSignIn>> initializedGoogleSignIn(std::shared_ptr<PlatformGoogleSignIn>);
  // The one initialisation of this object, shared by everyone who asks while it runs and after.
  struct Initialization {
    SingleFlight<> flight;
    bool done = false;
    std::exception_ptr failure;
  };
  Task<void> _initializeOnce();
  Initialization _initialization;
};

// The object after its initialisation, started once per object. Throws the initialisation's failure.
Task<std::shared_ptr<PlatformGoogleSignIn>> initializedGoogleSignIn(std::shared_ptr<PlatformGoogleSignIn> signIn);
Task<std::shared_ptr<PlatformGoogleSignIn>> initializedGoogleSignIn();

// Sets SupabaseService's Google sign-in: the platform attempt above, then the browser sign-in through
// the loopback listener, opening the address with the desktop. Called once at start-up.
void installGoogleSignIn();

}  // namespace tovra
