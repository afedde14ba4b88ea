// SidebarResizeDrag: the width a side panel's drag handle asks for.
//
// At a drag's start the panel's width and the pointer's horizontal position are remembered; each move
// then gives the remembered width plus the pointer's travel, clamped to [minimum, maximum]. A handle on
// the leading (left) edge counts the travel the other way: dragging left widens the panel.
#pragma once

namespace tovra {

enum class ResizeHandleEdge { leading, trailing };

class SidebarResizeDrag {
 public:
  SidebarResizeDrag(ResizeHandleEdge edge, double minWidth, double maxWidth)
      : _edge(edge), _minWidth(minWidth), _maxWidth(maxWidth) {}

  void start(double currentWidth, double pointerX) {
    _startWidth = currentWidth;
    _startX = pointerX;
  }
  double update(double pointerX) const;

  double startWidth() const { return _startWidth; }
  double startX() const { return _startX; }

 private:
  ResizeHandleEdge _edge;
  double _minWidth;
  double _maxWidth;
  double _startWidth = 0;
  double _startX = 0;
};

}  // namespace tovra
