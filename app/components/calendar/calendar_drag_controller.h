// CalendarDragController: the calendar's own drag and drop of tasks inside the window (no X drag and
// drop, so it is deterministic and real pointer events drive it in tests). A source is any widget with
// a Gtk::GestureDrag attached here; once the pointer has moved past the platform's drag threshold the
// source's feedback floats in the window's overlay (at the pointer, or at the offset the block was
// grabbed by) and follows it. Drop targets are registered widgets, hit-tested by the pointer's
// position; each says which tasks it accepts and is told of hovers, leaves and the drop, in its own
// coordinates. The drop and the end run after the gesture has returned, so they may rebuild the source.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <glibmm/refptr.h>

#include "app/models/task.h"

namespace Gtk {
class GestureDrag;
class Overlay;
class Widget;
}  // namespace Gtk

namespace tovra {

struct DragOffer {
  models::Task task;
  // The feedback's top-left: at the pointer, or where the source's own top-left was under it.
  enum class Anchor { pointer, grabOffset } anchor = Anchor::pointer;
  // The floating widget; the controller owns it while the drag lasts.
  std::function<Gtk::Widget*()> feedback;
  // Where the feedback sits relative to its anchor (a block's pill above it lifts it up).
  double feedbackOffsetY = 0;
  std::function<void()> started;
  // Pixels moved since the press, as the pointer moves.
  std::function<void(double dx, double dy)> moved;
  // After the drop, or when there was none.
  std::function<void()> ended;
};

struct DropTarget {
  Gtk::Widget* widget = nullptr;
  std::function<bool(const models::Task&)> accepts;
  std::function<void(const models::Task&, double x, double y)> hover;
  std::function<void()> leave;
  std::function<void(const models::Task&, double x, double y)> drop;
};

class CalendarDragController {
 public:
  CalendarDragController();
  ~CalendarDragController();
  CalendarDragController(const CalendarDragController&) = delete;
  CalendarDragController& operator=(const CalendarDragController&) = delete;

  // `begin` gives the drag of this press, or none when the source is not draggable now. The gesture
  // lives as long as the source.
  void attach(Gtk::Widget& source, std::function<std::optional<DragOffer>()> begin);

  using TargetId = int;
  TargetId addTarget(DropTarget target);
  void removeTarget(TargetId id);

  // From the drag's start until its drop and end have run: a release then is no tap.
  bool active() const { return _active; }

 private:
  struct State;
  void _begin(Gtk::GestureDrag& gesture, Gtk::Widget& source, std::function<std::optional<DragOffer>()>& begin, double x,
              double y);
  void _update(double dx, double dy);
  void _end(bool dropped);
  void _place();
  std::optional<std::size_t> _targetAt(Gtk::Widget& toplevel, double windowX, double windowY) const;

  std::vector<std::pair<TargetId, DropTarget>> _targets;
  TargetId _nextId = 1;
  std::unique_ptr<State> _state;
  bool _active = false;
  std::shared_ptr<bool> _alive;
};

}  // namespace tovra
