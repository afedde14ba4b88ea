#include "app/providers/google_sign_in_provider.h"

#include <utility>

#include "app/services/auth/sign_in_with_oauth_loopback.h"

namespace tovra {

const Provider<std::shared_ptr<SupabaseService::GoogleSignIn>> googleSignInProvider(
    [](Ref&) {
      auto seams = std::make_shared<SupabaseService::GoogleSignIn>();
      seams->browserSignIn = [](BackendAuth& auth, SupabaseService::UrlOpener openUrl) {
        return signInWithOAuthLoopback(auth, std::move(openUrl));
      };
      return seams;
    },
    {.name = "googleSignInProvider"});

}  // namespace tovra
