// The focus score's band and the whole number shown for it. Bands compare the real score, so 89.9
// shows 89 and "Strong Focus".
#pragma once

#include <string_view>

namespace tovra {

// "Deep Flow" from 90, "Strong Focus" from 75, "Solid Focus" from 50, "Building Momentum" from 25,
// else "Getting Started".
std::string_view focusBandLabel(double score);
// The integer part, cut rather than rounded; 0 for a score that is not a number.
int focusScoreWhole(double score);

}  // namespace tovra
