// The pages a browser sign-in's listener shows: one centred line on a plain page, and the answers
// around them (never cached, never sent on as a referrer: the address held a code or a token).
#pragma once

#include <string>
#include <string_view>

#include "app/core/http/loopback_server.h"

namespace tovra {

inline constexpr const char* kSignInDoneMessage = "You can close this tab and return to Tovra.";
inline constexpr const char* kSignInCancelledMessage =
    "Sign-in was cancelled. You can close this tab and return to Tovra.";
inline constexpr const char* kSignInPageStyle = "font-family: sans-serif; text-align: center; padding-top: 4em;";

// "<html><body style=\"…\"><p>message</p></body></html>", one line.
std::string signInPage(std::string_view message);
// 200 with `html` as UTF-8 HTML, no-store, no referrer, connection closed.
LoopbackResponse signInPageResponse(std::string html);
// 404, connection closed: anything a sign-in listener does not serve.
LoopbackResponse signInNotFound();

}  // namespace tovra
