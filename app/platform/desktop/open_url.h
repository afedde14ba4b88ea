// Opening an address with the desktop's default application for it (the browser for web addresses).
#pragma once

#include <functional>
#include <string>

#include "app/core/async/task.h"

namespace tovra {

// Opens an address; throws (with the reason as its text) when it could not. Callers that open
// addresses take one of these so that tests can stand in for the desktop.
using UrlLauncher = std::function<Task<void>(std::string url)>;

// Asks the desktop (GIO's default handler for the scheme) to open `url`. Throws std::runtime_error
// with the desktop's message when nothing could open it. It opens whatever scheme it is given: callers
// decide which addresses may be opened.
Task<void> openUrlWithDesktop(std::string url);

}  // namespace tovra
