// The 15-minute blocks that tracked time is counted in: intervals of 900000 ms aligned to the Unix
// epoch, so every device and zone (with an offset in whole quarter hours) cuts them alike.
#pragma once

#include <chrono>

#include "app/core/time/date_time.h"

namespace tovra {

inline constexpr std::chrono::seconds kBlockLength{900};

// The start of the block that holds `time`, local or UTC like `time`.
DateTime alignToInterval(const DateTime& time);

}  // namespace tovra
