// The platform's own Google sign-in and its one-time initialisation.
//
// This desktop has no native Google sign-in: initialising it fails, and the backend account service
// then signs in through the browser instead (signInWithOAuthLoopback). installGoogleSignIn() wires
// both into SupabaseService's seams.
#pragma once

#include <exception>
#include <memory>

#include "app/core/async/single_flight.h"
#include "app/core/async/task.h"
#include "app/services/auth/supabase_service.h"

namespace tovra {

class PlatformGoogleSignIn {
 public:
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

// Sets the Google sign-in seams: the platform attempt with `platform`, then the browser sign-in through
// the loopback listener, opening the address with the desktop.
void installGoogleSignIn(SupabaseService::GoogleSignIn& seams,
                         std::shared_ptr<PlatformGoogleSignIn> platform = std::make_shared<PlatformGoogleSignIn>());

}  // namespace tovra
