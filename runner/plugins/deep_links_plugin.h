// Deep links: sign-in callback addresses ("<scheme>://login-callback…") given to the program reach the
// instance that is already running.
//
// A start whose arguments hold such an address first offers it to a running instance over the session
// bus (the name "io.tovra.DeepLinks"); when one takes it, the new process ends at once. Otherwise it
// starts normally, and its app library finds the address among its own arguments.
//
// The running instance owns the name while its view lives. An address it receives (from a process of
// the same user only) is passed to the app library on the channel "io.tovra/deep_links": the app calls
// "listen" once it is ready, and the runner then invokes "onLink" (the address) on
// "io.tovra/deep_links/links", for the addresses held until then and every later one. Which addresses
// sign in is the app's decision; the runner only knows the schemes the desktop entry registers.
#pragma once

#include <string>

#include "engine/plugin_registry.h"

inline constexpr char kDeepLinksBusName[] = "io.tovra.DeepLinks";
inline constexpr char kDeepLinksChannelName[] = "io.tovra/deep_links";
inline constexpr char kDeepLinksLinkChannelName[] = "io.tovra/deep_links/links";

// Whether `argument` is an address in one of the app's schemes (the runner hands over nothing else).
bool deep_links_is_app_address(const std::string& argument);

// Offers the first app address among `arguments` (NULL-terminated; may be NULL) to a running instance.
// True when one took it: the caller then ends without starting. Waits a few seconds at most.
bool deep_links_hand_over(char** arguments);

// Owns the bus name for the registrar's view and passes received addresses to the app library.
void deep_links_plugin_register(tovra::PluginRegistrar& registrar);
