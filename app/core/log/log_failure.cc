#include "app/core/log/log_failure.h"

#include <string>

#include "app/core/async/capture_failure.h"
#include "app/core/log/error_text.h"
#include "app/core/sqlite/database_closed_error.h"

namespace tovra {

bool logFailure(std::string_view tag, std::string_view message, const std::exception_ptr& failure,
                AppLogger::Level level) {
  if (!failure) return false;
  const std::string text = errorText(failure);
  if (failureIs<DatabaseClosedError>(failure)) {
    AppLogger::debug(tag, std::string(message) + " (database closed): " + text);
    return true;
  }
  switch (level) {
    case AppLogger::Level::debug:
      AppLogger::debug(tag, std::string(message) + ": " + text);
      break;
    case AppLogger::Level::info:
      AppLogger::info(tag, std::string(message) + ": " + text);
      break;
    case AppLogger::Level::warning:
      AppLogger::warning(tag, message, text);
      break;
    case AppLogger::Level::error:
      AppLogger::error(tag, message, text, currentStackTrace());
      break;
  }
  return false;
}

}  // namespace tovra
