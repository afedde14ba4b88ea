// logFailure: logs a failure kept past its catch (captureFailure).
//
// A closed database is what work outliving a sign-out or a shutdown meets; it is expected, so it is a
// debug line. Anything else is logged at the level asked for, with its text (and, for errors, the
// stack of the caller). Returns whether the failure was a closed database, for callers that stop then.
#pragma once

#include <exception>
#include <string_view>

#include "app/core/log/app_logger.h"

namespace tovra {

bool logFailure(std::string_view tag, std::string_view message, const std::exception_ptr& failure,
                AppLogger::Level level = AppLogger::Level::warning);

}  // namespace tovra
