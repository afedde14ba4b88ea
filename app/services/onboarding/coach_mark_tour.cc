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

namespace {

bool intersects(const TourRect& a, const TourRect& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

double overlapArea(const TourRect& a, const TourRect& b) {
  const double w = std::min(a.right(), b.right()) - std::max(a.x, b.x);
  const double h = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

TourRect tourCutout(const TourRect& t, const std::vector<TourRect>& neighbours) {
  double left = kTourCutoutPadding, top = kTourCutoutPadding, right = kTourCutoutPadding,
         bottom = kTourCutoutPadding;
  auto hole = [&] { return TourRect{t.x - left, t.y - top, t.width + left + right, t.height + top + bottom}; };
  for (const TourRect& n : neighbours) {
    if (intersects(n, t) || !intersects(n, hole())) continue;
    // The gaps between them across and down; the wider one is where the neighbour lies, and the hole
    // stops half way through it.
    const double gapX = std::max(n.x - t.right(), t.x - n.right());
    const double gapY = std::max(n.y - t.bottom(), t.y - n.bottom());
    if (gapX >= gapY) {
      double& side = n.x >= t.right() ? right : left;
      side = std::min(side, std::max(0.0, gapX / 2));
    } else {
      double& side = n.y >= t.bottom() ? bottom : top;
      side = std::min(side, std::max(0.0, gapY / 2));
    }
  }
  return hole();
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

namespace {

CalloutSide opposite(CalloutSide side) {
  switch (side) {
    case CalloutSide::right: return CalloutSide::left;
    case CalloutSide::left: return CalloutSide::right;
    case CalloutSide::bottom: return CalloutSide::top;
    case CalloutSide::top: return CalloutSide::bottom;
  }
  return side;
}

TourRect calloutOn(const TourRect& hole, CalloutSide side, double width, double height, const TourRect& overlay) {
  const double centreX = hole.x + hole.width / 2;
  const double centreY = hole.y + hole.height / 2;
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

}  // namespace

TourRect tourCalloutRect(const TourRect& hole, CalloutSide side, double width, double height, const TourRect& overlay) {
  const bool across = side == CalloutSide::left || side == CalloutSide::right;
  const CalloutSide order[] = {side, opposite(side), across ? CalloutSide::bottom : CalloutSide::right,
                               across ? CalloutSide::top : CalloutSide::left};
  TourRect best;
  double bestOverlap = -1;
  for (CalloutSide candidate : order) {
    const TourRect r = calloutOn(hole, candidate, width, height, overlay);
    const double overlap = overlapArea(r, hole);
    if (overlap == 0) return r;
    if (bestOverlap < 0 || overlap < bestOverlap) {
      best = r;
      bestOverlap = overlap;
    }
  }
  return best;
}

TourRect tourSkipRect(double width, double height, const TourRect& overlay, const TourRect& hole,
                      const TourRect& callout, const std::vector<TourRect>& controls) {
  constexpr double kSide = 24, kEnd = 20;  // from the overlay's side and from its top or bottom
  const double leftX = overlay.x + kSide, rightX = overlay.right() - kSide - width;
  const double topY = overlay.y + kEnd, bottomY = overlay.bottom() - kEnd - height;
  const TourRect corners[] = {{rightX, topY, width, height},
                              {rightX, bottomY, width, height},
                              {leftX, topY, width, height},
                              {leftX, bottomY, width, height}};
  auto clearOfTour = [&](const TourRect& r) { return !intersects(r, hole) && !intersects(r, callout); };
  for (const TourRect& r : corners) {
    if (!clearOfTour(r)) continue;
    if (std::none_of(controls.begin(), controls.end(), [&](const TourRect& c) { return intersects(r, c); })) return r;
  }
  for (const TourRect& r : corners)
    if (clearOfTour(r)) return r;
  return corners[0];
}

double tourScrollDelta(double top, double bottom, bool calloutBelow, double page) {
  if (bottom - top > page) return calloutBelow ? bottom - page : top;
  if (top < 0) return top;
  if (bottom > page) return bottom - page;
  return 0;
}

}  // namespace tovra
