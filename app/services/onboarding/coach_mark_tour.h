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

// The hole cut into the darkened window around a target.
TourRect tourCutout(const TourRect& target);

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

// Where a callout of `size` goes beside `target` within `overlay`: to the right it is aligned with the
// top of the space beside the target; below and above it is centred on the target; it is kept inside
// the overlay.
TourRect tourCalloutRect(const TourRect& target, CalloutSide side, double width, double height,
                         const TourRect& overlay);

}  // namespace tovra
