#include "app/services/shell/sidebar_resize_drag.h"

#include <algorithm>

namespace tovra {

double SidebarResizeDrag::update(double pointerX) const {
  double delta = pointerX - _startX;
  if (_edge == ResizeHandleEdge::leading) delta = -delta;
  // A minimum above the maximum wins: the panel is never narrower than its minimum.
  return std::max(_minWidth, std::min(_startWidth + delta, _maxWidth));
}

}  // namespace tovra
