// FocusRingPainter: the focus score as a ring `size` across, filled to score ÷ 100 of a turn in green
// on a faint track, with the score's integer part in its centre.
#pragma once

#include <cairo.h>

#include <cstdint>

namespace tovra {

struct FocusRingPainter {
  static constexpr std::uint32_t kGreen = 0xFF10AC84;
  double score = 0;
  bool isDark = false;

  void paint(cairo_t* cr, double size) const;
};

}  // namespace tovra
