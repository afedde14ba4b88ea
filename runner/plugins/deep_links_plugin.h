// Deep links: sign-in callback addresses ("<scheme>://login-callback…") given to the program reach the
// instance that is already running.
//
// A start that finds the program running (see runner/my_application.h) and whose arguments hold such an
// address offers it to the running instance over the session bus (the name "io.tovra.DeepLinks"), then
// ends. A start that runs the program itself leaves it to its app library, among its own arguments.
//
// The running instance owns the name while its view lives, or until the view of a program started after
// it (while it was still ending) takes the name over. An address it receives (from a process of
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

// The first app address among `arguments` (NULL-terminated; may be NULL), or NULL.
const char* deep_links_address(char** arguments);

// Offers the first app address among `arguments` to the instance that runs, repeating the offer while
// the bus name has no owner yet (the instance takes it while starting). True when it took the address.
// Waits a few seconds at most.
bool deep_links_hand_over(char** arguments);

// Owns the bus name for the registrar's view and passes received addresses to the app library.
void deep_links_plugin_register(tovra::PluginRegistrar& registrar);
