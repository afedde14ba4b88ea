// The guided-tour overlay: darkens the window, cuts out the current target, puts its callout beside it
// and a "Skip" button in the top right corner. The steps and their rules are CoachMarkTour's.
//
//   auto tour = buildCoachMarkTour([this] { completeTour(); }, [this] { completeTour(); return true; },
//                                  {buildTourTarget(CalloutSide::bottom, body, "timeline", dark, timeline, title)});
//   tour->show(host);   // host: a Gtk::Overlay around the screen (the app's ToastHost)
//
// Widget names: "tour-dim" (the darkened layer holding the rest), "tour-skip", and those of TourCallout.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>


#include <gtkmm/widget.h>

#include "app/components/widget_liveness.h"
#include "app/services/onboarding/coach_mark_tour.h"

namespace Gtk {
class Button;
class Overlay;
class Widget;
}  // namespace Gtk

namespace tovra {

class TourCallout;
class TourLayer;

struct TourTarget {
  std::string identifier;
  WidgetLiveness target;  // the widget to highlight
  CalloutSide side;
  std::string title;
  std::string body;
  bool isDark;
};

TourTarget buildTourTarget(CalloutSide side, std::string body, std::string identifier, bool isDark, Gtk::Widget& target,
                           std::string title);

class CoachMarkOverlay : public std::enable_shared_from_this<CoachMarkOverlay> {
 public:
  CoachMarkOverlay(std::vector<TourTarget> targets, CoachMarkTour::Finish onFinish, CoachMarkTour::Skip onSkip);
  ~CoachMarkOverlay();
  CoachMarkOverlay(const CoachMarkOverlay&) = delete;
  CoachMarkOverlay& operator=(const CoachMarkOverlay&) = delete;

  // Shows the first target over `host`; the overlay keeps itself alive until the tour closes.
  void show(Gtk::Overlay& host);

  const CoachMarkTour& tour() const { return _tour; }
  // The current target's identifier; empty once closed.
  std::string currentIdentifier() const;
  // The area of the current target in the host's coordinates (none when it is gone).
  bool currentTargetRect(TourRect& out) const;
  // The hole around it, kept clear of its neighbours (none when it is gone).
  bool currentHole(TourRect& out) const;

  void next() { _tour.next(); }
  void skip() { _tour.skip(); }
  // The screen that showed the tour is going: let go without finishing or skipping.
  void abandon();

 private:
  friend class TourLayer;
  std::function<void()> _deferred(void (CoachMarkOverlay::*step)());
  void _showCurrent();
  void _close();
  void _placeChildren(int width, int height);
  // Scrolls the view that holds the current target so that it shows with room for its callout.
  void _scrollToCurrent();
  // Where `widget` lies in the layer's coordinates.
  bool _rectInLayer(Gtk::Widget& widget, TourRect& out) const;
  // The controls around the target: the other children of it and of each of its containers.
  std::vector<TourRect> _neighbours(Gtk::Widget& target) const;
  // What Skip had better not cover besides the hole and the callout: the screen's buttons.
  std::vector<TourRect> _controls() const;
  Gtk::Allocation _skipAllocation(const TourRect& overlay, const TourRect& hole, const TourRect& callout) const;
  // Skip is not where it belongs now (the screen changed under it).
  bool _skipMisplaced() const;

  std::vector<TourTarget> _targets;
  CoachMarkTour _tour;
  Gtk::Overlay* _host = nullptr;
  std::unique_ptr<WidgetLiveness> _layerLiveness;
  // The layer on show, or null once closed or destroyed by its host.
  TourLayer* _layer() const;
  TourCallout* _callout = nullptr;
  Gtk::Button* _skip = nullptr;
  std::optional<TourRect> _placedHole;  // where the hole was when the callout was last placed
  std::shared_ptr<CoachMarkOverlay> _self;
};

std::shared_ptr<CoachMarkOverlay> buildCoachMarkTour(CoachMarkTour::Finish onFinish, CoachMarkTour::Skip onSkip,
                                                     std::vector<TourTarget> targets);

// The screens' tour: finishing and skipping both run `complete` (a skip always ends it); shown over `host`.
std::shared_ptr<CoachMarkOverlay> showCompletingCoachMarkTour(Gtk::Overlay& host, std::function<void()> complete,
                                                              std::vector<TourTarget> targets);

}  // namespace tovra
