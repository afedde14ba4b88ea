// Date-times from outside the app (agents, other services) are read with the year written as exactly
// four digits: a far year there is a mistake or an attack, never a date anyone plans.
#pragma once

#include <optional>
#include <string_view>

#include "app/core/time/date_time.h"

namespace tovra {

// DateTime::tryParse, with the year 0000-9999 written as four digits and no sign.
std::optional<DateTime> tryParseFourDigitYear(std::string_view text);

}  // namespace tovra
