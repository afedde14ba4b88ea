// The dashboard's short form of a duration: "45s", "12m", "2h 5m". Seconds beyond the last whole
// minute are dropped.
#pragma once

#include <cstdint>
#include <string>

namespace tovra {

std::string formatCompactDuration(std::int64_t seconds);

}  // namespace tovra
