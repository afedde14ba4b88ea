// CoachMarkTour: the steps of a guided tour over a screen, and where its parts go.
//
// The targets are shown in list order. "Next" moves on; passing the last target runs the finish
// operation and closes the tour. "Skip" runs the skip operation, which answers whether the tour ends:
// yes closes it, no moves on as "Next" would. Every screen marks its tour completed in both operations,
// and every skip answers yes, so a skipped tour counts as completed.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tovra {

class CoachMarkTour {
 public:
  using Finish = std::function<void()>;
  using Skip = std::function<bool()>;

  CoachMarkTour(std::size_t targetCount, Finish onFinish, Skip onSkip);

  bool isOpen() const { return _open; }
  std::size_t currentIndex() const { return _index; }
  std::size_t targetCount() const { return _count; }

  void next();
  void skip();
  // Told after every change (a new target, or closing).
  void setOnChanged(std::function<void()> onChanged) { _onChanged = std::move(onChanged); }

 private:
  void _close();
  void _changed();

  std::size_t _count;
  std::size_t _index = 0;
  bool _open;
  Finish _onFinish;
  Skip _onSkip;
  std::function<void()> _onChanged;
};

// Which side of its target a tour callout sits on.
enum class CalloutSide { right, left, bottom, top };

struct TourRect {
  double x = 0, y = 0, width = 0, height = 0;
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  friend bool operator==(const TourRect&, const TourRect&) = default;
};

inline constexpr double kTourCutoutPadding = 16;   // around the highlighted target
inline constexpr double kTourCalloutPadding = 20;  // around the callout
inline constexpr double kTourHighlightRadius = 12;
inline constexpr double kTourDarkness = 0.85;
inline constexpr double kTourHighlightWidth = 2;  // the pulsing line around the hole

// The hole cut into the darkened window around a target: kTourCutoutPadding on each side, less on a
// side where a neighbouring control is nearer, so that the hole's edge runs through the gap between
// them instead of across the neighbour. A neighbour that overlaps the target (what it lies on) is no
// neighbour.
TourRect tourCutout(const TourRect& target, const std::vector<TourRect>& neighbours = {});

// What one frame of the tour's layer must repaint. While the hole moves or the darkness fades in
// (`focusDone` false), or when the hole drawn last is not where the target is now, all of it; otherwise
// only the pulsing line: four bands along the hole's edges, deep enough to hold its rounded corners.
// Without a hole nothing changes from frame to frame, so nothing is repainted.
struct TourRepaint {
  bool whole = false;
  std::vector<TourRect> bands;
};
TourRepaint tourFrameRepaint(bool focusDone, const std::optional<TourRect>& drawnHole,
                             const std::optional<TourRect>& currentHole);

// Where a callout of `width` × `height` goes beside the `hole` within `overlay`: to the right it is
// aligned with the hole's top; below and above it is centred on the hole; to the left it is centred
// beside it; it is kept inside the overlay. Where the side asked for has no room, the opposite side,
// then the other two: the callout never covers the hole while a side has room; failing that it covers
// it least.
TourRect tourCalloutRect(const TourRect& hole, CalloutSide side, double width, double height, const TourRect& overlay);

// Where Skip (`width` × `height`) goes: the overlay's top right corner, else the bottom right, the top
// left or the bottom left, whichever first covers neither the hole, the callout nor one of `controls`
// (the screen's buttons); without such a corner the first that keeps clear of the hole and the
// callout; without that the top right.
TourRect tourSkipRect(double width, double height, const TourRect& overlay, const TourRect& hole,
                      const TourRect& callout, const std::vector<TourRect>& controls);

// How far to scroll a view whose visible part is `page` high (added to its scroll position) so that the
// span from `top` to `bottom` (in the visible part's coordinates; the hole with the room its callout
// needs) shows. When it is higher than the page, the end that holds the callout shows (the bottom when
// `calloutBelow`, else the top) and the hole runs off the other: the callout keeps beside the hole
// instead of over it. Nothing when it already shows.
double tourScrollDelta(double top, double bottom, bool calloutBelow, double page);

}  // namespace tovra
