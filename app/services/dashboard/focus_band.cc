#include "app/services/dashboard/focus_band.h"

#include <cmath>

namespace tovra {

std::string_view focusBandLabel(double score) {
  if (score >= 90) return "Deep Flow";
  if (score >= 75) return "Strong Focus";
  if (score >= 50) return "Solid Focus";
  if (score >= 25) return "Building Momentum";
  return "Getting Started";
}

int focusScoreWhole(double score) {
  if (!std::isfinite(score)) return 0;
  return static_cast<int>(std::trunc(score));
}

}  // namespace tovra
