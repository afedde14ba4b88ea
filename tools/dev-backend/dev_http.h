// Small helpers the development backend's handlers share.
#pragma once

#include <cstdint>
#include <string>

#include "app/core/http/loopback_server.h"
#include "tools/dev-backend/dev_store.h"

namespace tovra::devbackend {

// The current time of the current Scheduler (virtual in tests).
std::int64_t nowMicros();
std::int64_t nowSeconds();
// UTC ISO-8601 text of the current time, as the backend writes time stamps.
std::string isoNow();

LoopbackResponse jsonAnswer(int status, const Json& body);
// An authentication error in the backend's shape: {"code": status, "error_code": ..., "msg": ...}.
LoopbackResponse authFailure(int status, const std::string& errorCode, const std::string& message);
// A REST error in the backend's shape: {"code": ..., "details": ..., "hint": ..., "message": ...}.
LoopbackResponse restFailure(int status, const std::string& code, const std::string& message,
                             const std::string& details = {});

std::string htmlEscape(const std::string& text);
std::string trim(const std::string& text);
// The bearer token of the Authorization header, if any.
std::optional<std::string> bearerToken(const LoopbackRequest& request);

}  // namespace tovra::devbackend
