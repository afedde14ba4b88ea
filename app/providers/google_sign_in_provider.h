// The seams the account's Google sign-in reads at each attempt. This platform has no Google sign-in of
// its own, so the browser and a loopback listener stand in; tests change the seams in place.
#pragma once

#include <memory>

#include "app/platform/state/provider.h"
#include "app/services/auth/supabase_service.h"

namespace tovra {

extern const Provider<std::shared_ptr<SupabaseService::GoogleSignIn>> googleSignInProvider;

}  // namespace tovra
