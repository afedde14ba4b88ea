// The planned minutes of a task: readers multiply them into durations, and they arrive from other
// devices, outside services and agents, so they are kept within bounds wherever they are read.
#pragma once

#include <cstdint>
#include <optional>

namespace tovra::models {

// The longest block a task plans, in minutes: far beyond any real one, and small enough that a start
// plus it (in microseconds) never overflows.
inline constexpr std::int64_t kLongestTaskMinutes = 1'000'000'000;

// An estimate brought into 1..kLongestTaskMinutes (a value outside goes to the nearer end); none stays none.
std::optional<std::int64_t> boundedEstimate(std::optional<std::int64_t> minutes);

}  // namespace tovra::models
