#include "app/services/onboarding/coach_mark_tour.h"

#include <algorithm>
#include <utility>

namespace tovra {

CoachMarkTour::CoachMarkTour(std::size_t targetCount, Finish onFinish, Skip onSkip)
    : _count(targetCount), _open(targetCount > 0), _onFinish(std::move(onFinish)), _onSkip(std::move(onSkip)) {}

void CoachMarkTour::next() {
  if (!_open) return;
  if (_index + 1 < _count) {
    ++_index;
    _changed();
    return;
  }
  _close();
  if (_onFinish) _onFinish();
}

void CoachMarkTour::skip() {
  if (!_open) return;
  const bool end = _onSkip ? _onSkip() : true;
  if (!end) {
    next();
    return;
  }
  _close();
}

void CoachMarkTour::_close() {
  _open = false;
  _changed();
}

void CoachMarkTour::_changed() {
  if (!_onChanged) return;
  auto onChanged = _onChanged;  // the listener may drop the tour
  onChanged();
}

TourRect tourCutout(const TourRect& t) {
  return {t.x - kTourCutoutPadding, t.y - kTourCutoutPadding, t.width + 2 * kTourCutoutPadding,
          t.height + 2 * kTourCutoutPadding};
}

TourRepaint tourFrameRepaint(bool focusDone, const std::optional<TourRect>& drawnHole,
                             const std::optional<TourRect>& currentHole) {
  if (!focusDone || drawnHole != currentHole) return {.whole = true};
  if (!currentHole) return {};
  // A pixel beyond the line's half width on either side for its antialiasing; inwards as deep as the
  // corners' arcs reach.
  const double outside = kTourHighlightWidth / 2 + 1;
  const double depth = outside + std::max(kTourHighlightRadius, outside);
  const TourRect& h = *currentHole;
  const double left = h.x - outside, top = h.y - outside;
  const double width = h.width + 2 * outside, height = h.height + 2 * outside;
  return {.bands = {{left, top, width, depth},
                    {left, h.bottom() + outside - depth, width, depth},
                    {left, top, depth, height},
                    {h.right() + outside - depth, top, depth, height}}};
}

TourRect tourCalloutRect(const TourRect& target, CalloutSide side, double width, double height,
                         const TourRect& overlay) {
  const TourRect hole = tourCutout(target);
  const double centreX = target.x + target.width / 2;
  const double centreY = target.y + target.height / 2;
  TourRect r{0, 0, width, height};
  switch (side) {
    case CalloutSide::right:
      r.x = hole.right() + kTourCalloutPadding;
      r.y = hole.y;
      break;
    case CalloutSide::left:
      r.x = hole.x - kTourCalloutPadding - width;
      r.y = centreY - height / 2;
      break;
    case CalloutSide::bottom:
      r.x = centreX - width / 2;
      r.y = hole.bottom() + kTourCalloutPadding;
      break;
    case CalloutSide::top:
      r.x = centreX - width / 2;
      r.y = hole.y - kTourCalloutPadding - height;
      break;
  }
  // Inside the overlay, keeping the padding from its edges where there is room.
  const double minX = overlay.x + kTourCalloutPadding, maxX = overlay.right() - kTourCalloutPadding - width;
  const double minY = overlay.y + kTourCalloutPadding, maxY = overlay.bottom() - kTourCalloutPadding - height;
  r.x = maxX < minX ? overlay.x : std::clamp(r.x, minX, maxX);
  r.y = maxY < minY ? overlay.y : std::clamp(r.y, minY, maxY);
  return r;
}

}  // namespace tovra
