// The two browser-free sign-in helpers the integrations screen drives: GitHub's device code and the
// Trello loopback listener, configured by the build's app registrations and web hosts.
#pragma once

#include <memory>

#include "app/platform/state/provider.h"

namespace tovra {

class GithubDeviceAuth;
class TrelloOAuthLoopback;

extern const Provider<std::shared_ptr<GithubDeviceAuth>> githubDeviceAuthProvider;
extern const Provider<std::shared_ptr<TrelloOAuthLoopback>> trelloOAuthLoopbackProvider;

}  // namespace tovra
