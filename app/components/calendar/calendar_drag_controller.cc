#include "app/components/calendar/calendar_drag_controller.h"

#include <algorithm>
#include <utility>

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/container.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include "app/components/window_overlay.h"

namespace tovra {

struct CalendarDragController::State {
  std::function<std::optional<DragOffer>()>* begin = nullptr;
  Gtk::Widget* source = nullptr;
  Gtk::Widget* toplevel = nullptr;
  Gtk::Overlay* overlay = nullptr;
  std::optional<DragOffer> offer;
  bool refused = false;  // the source said no at the threshold
  double pressX = 0, pressY = 0;  // in the source
  int pressWinX = 0, pressWinY = 0;  // in the toplevel
  double dx = 0, dy = 0;
  Gtk::Widget* feedback = nullptr;
  std::optional<TargetId> hovered;
};

CalendarDragController::CalendarDragController() : _alive(std::make_shared<bool>(true)) {}

CalendarDragController::~CalendarDragController() {
  *_alive = false;
  if (_state && _state->feedback) {
    if (auto* parent = _state->feedback->get_parent()) dynamic_cast<Gtk::Container*>(parent)->remove(*_state->feedback);
    delete _state->feedback;
  }
}

void CalendarDragController::attach(Gtk::Widget& source, std::function<std::optional<DragOffer>()> begin) {
  source.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK | Gdk::POINTER_MOTION_MASK);
  Glib::RefPtr<Gtk::GestureDrag> gesture = Gtk::GestureDrag::create(source);
  gesture->set_button(GDK_BUTTON_PRIMARY);
  // Before the source's own handlers, which stop the event.
  gesture->set_propagation_phase(Gtk::PHASE_CAPTURE);
  auto held = std::make_shared<std::function<std::optional<DragOffer>()>>(std::move(begin));
  std::weak_ptr<bool> alive = _alive;
  Gtk::GestureDrag* raw = gesture.get();
  gesture->signal_drag_begin().connect([this, alive, raw, held, &source](double x, double y) {
    if (alive.lock() && *alive.lock()) _begin(*raw, source, *held, x, y);
  });
  gesture->signal_drag_update().connect([this, alive](double dx, double dy) {
    if (alive.lock() && *alive.lock()) _update(dx, dy);
  });
  gesture->signal_drag_end().connect([this, alive](double, double) {
    if (alive.lock() && *alive.lock()) _end(true);
  });
  gesture->signal_cancel().connect([this, alive](GdkEventSequence*) {
    if (alive.lock() && *alive.lock()) _end(false);
  });
  // The widget keeps its gesture (and with it the begin hook) for its whole life.
  g_object_set_data_full(G_OBJECT(source.gobj()), "tovra-calendar-drag", gesture->gobj_copy(), g_object_unref);
}

CalendarDragController::TargetId CalendarDragController::addTarget(DropTarget target) {
  const TargetId id = _nextId++;
  _targets.emplace_back(id, std::move(target));
  return id;
}

void CalendarDragController::removeTarget(TargetId id) {
  if (_state && _state->hovered == id) _state->hovered.reset();
  std::erase_if(_targets, [id](const auto& entry) { return entry.first == id; });
}

void CalendarDragController::_begin(Gtk::GestureDrag&, Gtk::Widget& source,
                                    std::function<std::optional<DragOffer>()>& begin, double x, double y) {
  if (_state && _state->offer) return;  // one drag at a time
  _state = std::make_unique<State>();
  _state->begin = &begin;
  _state->source = &source;
  _state->pressX = x;
  _state->pressY = y;
  _state->toplevel = source.get_toplevel();
  source.translate_coordinates(*_state->toplevel, static_cast<int>(x), static_cast<int>(y), _state->pressWinX,
                               _state->pressWinY);
}

void CalendarDragController::_update(double dx, double dy) {
  if (!_state || _state->refused) return;
  _state->dx = dx;
  _state->dy = dy;
  if (!_state->offer) {
    if (!gtk_drag_check_threshold(_state->source->gobj(), static_cast<int>(_state->pressX), static_cast<int>(_state->pressY),
                                  static_cast<int>(_state->pressX + dx), static_cast<int>(_state->pressY + dy)))
      return;
    _state->offer = (*_state->begin)();
    if (!_state->offer) {
      _state->refused = true;
      return;
    }
    _active = true;
    if (_state->offer->started) _state->offer->started();
    _state->overlay = windowOverlayOf(*_state->source);
    if (_state->overlay && _state->offer->feedback) {
      _state->feedback = _state->offer->feedback();
      _state->feedback->set_halign(Gtk::ALIGN_START);
      _state->feedback->set_valign(Gtk::ALIGN_START);
      _state->overlay->add_overlay(*_state->feedback);
      _state->overlay->set_overlay_pass_through(*_state->feedback, true);
      _state->feedback->show_all();
    }
  }
  _place();
  if (_state->offer->moved) _state->offer->moved(dx, dy);

  const std::optional<std::size_t> index =
      _targetAt(*_state->toplevel, _state->pressWinX + _state->dx, _state->pressWinY + _state->dy);
  const std::optional<TargetId> id = index ? std::optional(_targets[*index].first) : std::nullopt;
  if (_state->hovered && _state->hovered != id)
    for (auto& [tid, target] : _targets)
      if (tid == *_state->hovered && target.leave) target.leave();
  _state->hovered = id;
  if (index) {
    DropTarget& target = _targets[*index].second;
    if (target.hover && (!target.accepts || target.accepts(_state->offer->task))) {
      int x = 0, y = 0;
      _state->toplevel->translate_coordinates(*target.widget, static_cast<int>(_state->pressWinX + _state->dx),
                                              static_cast<int>(_state->pressWinY + _state->dy), x, y);
      target.hover(_state->offer->task, x, y);
    }
  }
}

void CalendarDragController::_place() {
  if (!_state->feedback || !_state->overlay) return;
  int ox = 0, oy = 0;
  _state->toplevel->translate_coordinates(*_state->overlay, _state->pressWinX, _state->pressWinY, ox, oy);
  double left = ox + _state->dx;
  double top = oy + _state->dy;
  if (_state->offer->anchor == DragOffer::Anchor::grabOffset) {
    left -= _state->pressX;
    top -= _state->pressY;
  }
  top += _state->offer->feedbackOffsetY;
  _state->feedback->set_margin_start(std::max(0, static_cast<int>(left)));
  _state->feedback->set_margin_top(std::max(0, static_cast<int>(top)));
}

std::optional<std::size_t> CalendarDragController::_targetAt(Gtk::Widget& toplevel, double windowX, double windowY) const {
  for (std::size_t i = _targets.size(); i-- > 0;) {
    Gtk::Widget* widget = _targets[i].second.widget;
    if (!widget || !widget->get_mapped() || widget->get_toplevel() != &toplevel) continue;
    int x = 0, y = 0;
    if (!toplevel.translate_coordinates(*widget, static_cast<int>(windowX), static_cast<int>(windowY), x, y))
      continue;
    if (x >= 0 && y >= 0 && x < widget->get_allocated_width() && y < widget->get_allocated_height()) return i;
  }
  return std::nullopt;
}

void CalendarDragController::_end(bool dropped) {
  if (!_state) return;
  std::unique_ptr<State> state = std::move(_state);
  if (!state->offer) return;
  if (state->feedback) {
    static_cast<Gtk::Container*>(state->overlay)->remove(*state->feedback);
    delete state->feedback;
    state->feedback = nullptr;
  }
  std::function<void()> drop;
  if (dropped) {
    if (auto index = _targetAt(*state->toplevel, state->pressWinX + state->dx, state->pressWinY + state->dy)) {
      DropTarget& target = _targets[*index].second;
      if (target.drop && (!target.accepts || target.accepts(state->offer->task))) {
        int x = 0, y = 0;
        state->toplevel->translate_coordinates(*target.widget, static_cast<int>(state->pressWinX + state->dx),
                                               static_cast<int>(state->pressWinY + state->dy), x, y);
        drop = [handler = target.drop, task = state->offer->task, x, y] { handler(task, x, y); };
      }
    }
  }
  if (state->hovered)
    for (auto& [tid, target] : _targets)
      if (tid == *state->hovered && target.leave) target.leave();
  // After the gesture has returned: the drop may rebuild the widget that carries it.
  std::weak_ptr<bool> alive = _alive;
  Glib::signal_idle().connect_once([this, alive, drop = std::move(drop), ended = std::move(state->offer->ended)] {
    auto live = alive.lock();
    if (!live || !*live) return;
    if (drop) drop();
    if (ended) ended();
    _active = false;
  });
}

}  // namespace tovra
