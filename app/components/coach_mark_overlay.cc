#include "app/components/coach_mark_overlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include <gdkmm/frameclock.h>
#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/fixed.h>
#include <gtkmm/button.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include "app/components/component_style.h"
#include "app/components/widget_disposal.h"
#include "app/components/tour_callout.h"

namespace tovra {

namespace {

constexpr const char* kTourCss = R"css(
button.tour-skip {
  background-image: none; background-color: rgba(12,12,12,0.92); border: 1px solid rgba(255,255,255,0.18);
  border-radius: 16px; box-shadow: none; text-shadow: none; padding: 6px 16px;
}
button.tour-skip label { color: white; font-weight: 600; font-size: 14px; }
button.tour-skip:hover { background-color: rgba(48,48,48,0.95); }
)css";

constexpr double kFocusMicros = 300'000;  // focus in and out
constexpr double kPulseMicros = 500'000;  // one way of the pulse
constexpr gint64 kSkipCheckMicros = 500'000;

void roundedRect(const Cairo::RefPtr<Cairo::Context>& cr, const TourRect& r, double radius) {
  const double rad = std::min({radius, r.width / 2, r.height / 2});
  const double pi = std::numbers::pi;
  cr->begin_new_sub_path();
  cr->arc(r.right() - rad, r.y + rad, rad, -pi / 2, 0);
  cr->arc(r.right() - rad, r.bottom() - rad, rad, 0, pi / 2);
  cr->arc(r.x + rad, r.bottom() - rad, rad, pi / 2, pi);
  cr->arc(r.x + rad, r.y + rad, rad, pi, 3 * pi / 2);
  cr->close_path();
}

TourRect lerp(const TourRect& a, const TourRect& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.width + (b.width - a.width) * t,
          a.height + (b.height - a.height) * t};
}

}  // namespace

// The tour's one layer over the host: it paints the darkness with the hole, then its children (the
// callout and Skip) on top, and takes every click that misses them.
class TourLayer : public Gtk::Fixed {
 public:
  explicit TourLayer(CoachMarkOverlay& owner) : _owner(owner) {
    set_name("tour-dim");
    set_has_window(true);
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::SCROLL_MASK);
    // Every frame moves the pulse, but only the line around the hole: the darkness is drawn again only
    // while the hole moves or fades in, or when the target has moved.
    add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>& clock) {
      _now = clock->get_frame_time();
      if (!_stepStart) _stepStart = _now;
      std::optional<TourRect> hole;
      TourRect current;
      if (_owner.currentHole(current)) hole = current;
      // The target moved (scrolled into view, laid out anew): its callout and Skip follow.
      if (hole != _owner._placedHole) queue_resize();
      // The screen fills in after the tour came (a button appears under Skip): now and then, a look.
      if (_now - _lastSkipCheck >= kSkipCheckMicros) {
        _lastSkipCheck = _now;
        if (_owner._skipMisplaced()) queue_resize();
      }
      const TourRepaint repaint = tourFrameRepaint(_drawnProgress >= 1, _drawn, hole);
      if (repaint.whole) queue_draw();
      for (const TourRect& band : repaint.bands) {
        const int x = static_cast<int>(std::floor(band.x)), y = static_cast<int>(std::floor(band.y));
        queue_draw_area(x, y, static_cast<int>(std::ceil(band.right())) - x,
                        static_cast<int>(std::ceil(band.bottom())) - y);
      }
      return true;
    });
  }

  // A new target: the hole moves from where it was (or fades in on the first one).
  void focusMoved() {
    _from = _drawn;
    _stepStart = 0;
    _drawnProgress = 0;
    queue_resize();
  }

 protected:
  bool on_button_press_event(GdkEventButton*) override { return true; }
  bool on_button_release_event(GdkEventButton*) override { return true; }
  bool on_scroll_event(GdkEventScroll*) override { return true; }

  void on_size_allocate(Gtk::Allocation& allocation) override {
    Gtk::Fixed::on_size_allocate(allocation);
    _owner._placeChildren(allocation.get_width(), allocation.get_height());
  }

  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double t = _stepStart ? std::clamp((_now - _stepStart) / kFocusMicros, 0.0, 1.0) : 0.0;
    _drawnProgress = t;
    const double eased = 1 - (1 - t) * (1 - t);
    const double fade = _from ? 1.0 : eased;  // the darkness fades in only once
    cr->save();
    cr->set_source_rgba(0, 0, 0, kTourDarkness * fade);
    cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
    TourRect hole;
    if (_owner.currentHole(hole)) {
      _drawn = _from && eased < 1 ? lerp(*_from, hole, eased) : hole;  // the hole itself once there
      roundedRect(cr, *_drawn, kTourHighlightRadius);
      cr->set_fill_rule(Cairo::FILL_RULE_EVEN_ODD);
    } else {
      _drawn.reset();
    }
    cr->fill();
    if (_drawn) {
      // The highlight pulses: 500 ms brighter, 500 ms fainter.
      const double phase = std::fmod(static_cast<double>(_now), 2 * kPulseMicros) / kPulseMicros;
      const double pulse = 0.5 - 0.5 * std::cos(phase * std::numbers::pi);
      cr->set_source_rgba(1, 1, 1, (0.15 + 0.35 * pulse) * fade);
      cr->set_line_width(kTourHighlightWidth);
      roundedRect(cr, *_drawn, kTourHighlightRadius);
      cr->stroke();
    }
    cr->restore();
    return Gtk::Fixed::on_draw(cr);
  }

 private:
  CoachMarkOverlay& _owner;
  gint64 _now = 0;
  gint64 _stepStart = 0;
  gint64 _lastSkipCheck = 0;
  double _drawnProgress = 0;  // of the focus moving, as last drawn
  std::optional<TourRect> _from;
  std::optional<TourRect> _drawn;
};

TourTarget buildTourTarget(CalloutSide side, std::string body, std::string identifier, bool isDark, Gtk::Widget& target,
                           std::string title) {
  return TourTarget{std::move(identifier), WidgetLiveness(target), side, std::move(title), std::move(body), isDark};
}

std::shared_ptr<CoachMarkOverlay> buildCoachMarkTour(CoachMarkTour::Finish onFinish, CoachMarkTour::Skip onSkip,
                                                     std::vector<TourTarget> targets) {
  return std::make_shared<CoachMarkOverlay>(std::move(targets), std::move(onFinish), std::move(onSkip));
}

std::shared_ptr<CoachMarkOverlay> showCompletingCoachMarkTour(Gtk::Overlay& host, std::function<void()> complete,
                                                              std::vector<TourTarget> targets) {
  auto tour = buildCoachMarkTour(
      complete,
      [complete] {
        complete();
        return true;
      },
      std::move(targets));
  tour->show(host);
  return tour;
}

CoachMarkOverlay::CoachMarkOverlay(std::vector<TourTarget> targets, CoachMarkTour::Finish onFinish,
                                   CoachMarkTour::Skip onSkip)
    : _targets(std::move(targets)), _tour(_targets.size(), std::move(onFinish), std::move(onSkip)) {
  _tour.setOnChanged([this] {
    if (_tour.isOpen())
      _showCurrent();
    else
      _close();
  });
}

CoachMarkOverlay::~CoachMarkOverlay() = default;

void CoachMarkOverlay::show(Gtk::Overlay& host) {
  if (_host || !_tour.isOpen()) return;
  installComponentStyle("tour", kTourCss);
  _host = &host;
  _self = shared_from_this();

  auto* layer = Gtk::make_managed<TourLayer>(*this);
  _skip = Gtk::make_managed<Gtk::Button>("Skip");
  _skip->set_name("tour-skip");
  _skip->get_style_context()->add_class("tour-skip");
  _skip->signal_clicked().connect(_deferred(&CoachMarkOverlay::skip));
  layer->put(*_skip, 0, 0);
  host.add_overlay(*layer);
  _layerLiveness = std::make_unique<WidgetLiveness>(*layer);
  layer->show_all();
  _showCurrent();
}

std::string CoachMarkOverlay::currentIdentifier() const {
  if (!_tour.isOpen()) return {};
  return _targets[_tour.currentIndex()].identifier;
}

bool CoachMarkOverlay::_rectInLayer(Gtk::Widget& widget, TourRect& out) const {
  TourLayer* layer = _layer();
  if (!layer || !widget.get_mapped()) return false;
  int x = 0, y = 0;
  if (!widget.translate_coordinates(*layer, 0, 0, x, y)) return false;
  out = {static_cast<double>(x), static_cast<double>(y), static_cast<double>(widget.get_allocated_width()),
         static_cast<double>(widget.get_allocated_height())};
  return true;
}

bool CoachMarkOverlay::currentTargetRect(TourRect& out) const {
  if (!_host || !_tour.isOpen()) return false;
  Gtk::Widget* target = _targets[_tour.currentIndex()].target.widget();
  return target && _rectInLayer(*target, out);
}

bool CoachMarkOverlay::currentHole(TourRect& out) const {
  TourRect target;
  if (!currentTargetRect(target)) return false;
  out = tourCutout(target, _neighbours(*_targets[_tour.currentIndex()].target.widget()));
  return true;
}

std::vector<TourRect> CoachMarkOverlay::_neighbours(Gtk::Widget& target) const {
  std::vector<TourRect> out;
  Gtk::Widget* inner = &target;
  for (Gtk::Container* parent = inner->get_parent(); parent && parent != _host;
       inner = parent, parent = parent->get_parent()) {
    for (Gtk::Widget* child : parent->get_children()) {
      TourRect r;
      if (child != inner && child->get_visible() && _rectInLayer(*child, r) && r.width > 0 && r.height > 0)
        out.push_back(r);
    }
  }
  return out;
}

std::vector<TourRect> CoachMarkOverlay::_controls() const {
  std::vector<TourRect> out;
  if (!_host) return out;
  // The screen's buttons, the tour's own layer aside. The other steps' targets are not among them: the
  // cards of a screen fill it, and Skip moves on when a step highlights what it covered.
  std::vector<Gtk::Widget*> pending;
  if (Gtk::Widget* screen = _host->get_child()) pending.push_back(screen);
  while (!pending.empty()) {
    Gtk::Widget* w = pending.back();
    pending.pop_back();
    if (!w->get_mapped()) continue;
    TourRect r;
    if (dynamic_cast<Gtk::Button*>(w)) {
      if (_rectInLayer(*w, r)) out.push_back(r);
      continue;
    }
    if (auto* container = dynamic_cast<Gtk::Container*>(w))
      for (Gtk::Widget* child : container->get_children()) pending.push_back(child);
  }
  return out;
}

void CoachMarkOverlay::_scrollToCurrent() {
  Gtk::Widget* target = _targets[_tour.currentIndex()].target.widget();
  if (!target || !_callout) return;
  Gtk::ScrolledWindow* view = nullptr;
  for (Gtk::Widget* w = target->get_parent(); w && w != _host && !view; w = w->get_parent())
    view = dynamic_cast<Gtk::ScrolledWindow*>(w);
  if (!view) return;
  int x = 0, y = 0;
  if (!target->get_mapped() || !target->translate_coordinates(*view, 0, 0, x, y)) return;
  const TourRect hole = tourCutout({static_cast<double>(x), static_cast<double>(y),
                                    static_cast<double>(target->get_allocated_width()),
                                    static_cast<double>(target->get_allocated_height())});
  int minimum = 0, natural = 0;
  _callout->get_preferred_height_for_width(TourCallout::kWidth, minimum, natural);
  // The room its callout takes above or below; beside the hole, its height from the hole's top.
  const double room = natural + 2 * kTourCalloutPadding;
  double top = hole.y - kTourCalloutPadding, bottom = hole.bottom() + kTourCalloutPadding;
  switch (_targets[_tour.currentIndex()].side) {
    case CalloutSide::top: top = hole.y - room; break;
    case CalloutSide::bottom: bottom = hole.bottom() + room; break;
    case CalloutSide::left:
    case CalloutSide::right: bottom = std::max(bottom, hole.y + room); break;
  }
  const bool below = _targets[_tour.currentIndex()].side == CalloutSide::bottom;
  const double delta = tourScrollDelta(top, bottom, below, view->get_allocated_height());
  if (delta == 0) return;
  auto adjustment = view->get_vadjustment();
  adjustment->set_value(std::clamp(adjustment->get_value() + delta, adjustment->get_lower(),
                                   std::max(adjustment->get_lower(), adjustment->get_upper() - adjustment->get_page_size())));
}

// A click on the callout or Skip removes the clicked button; the step runs once the click is over.
std::function<void()> CoachMarkOverlay::_deferred(void (CoachMarkOverlay::*step)()) {
  return [weak = weak_from_this(), step] {
    Glib::signal_idle().connect_once([weak, step] {
      if (auto self = weak.lock()) (self.get()->*step)();
    });
  };
}

TourLayer* CoachMarkOverlay::_layer() const {
  return _layerLiveness ? static_cast<TourLayer*>(_layerLiveness->widget()) : nullptr;
}

void CoachMarkOverlay::_showCurrent() {
  TourLayer* layer = _layer();
  if (!layer) return;
  if (_callout) destroyWidget(*_callout);
  const TourTarget& target = _targets[_tour.currentIndex()];
  _callout = Gtk::make_managed<TourCallout>(target.title, target.body, target.isDark, _deferred(&CoachMarkOverlay::next));
  layer->put(*_callout, 0, 0);
  _callout->show_all();
  _scrollToCurrent();
  layer->focusMoved();
}

// The callout beside the hole (centred when the target is gone); Skip in a corner clear of both.
void CoachMarkOverlay::_placeChildren(int width, int height) {
  const TourRect overlay{0, 0, static_cast<double>(width), static_cast<double>(height)};
  TourRect hole, placed;
  const bool targetShown = currentHole(hole);
  _placedHole = targetShown ? std::optional<TourRect>(hole) : std::nullopt;
  if (_callout) {
    int minimum = 0, natural = 0;
    _callout->get_preferred_height_for_width(TourCallout::kWidth, minimum, natural);
    if (targetShown) {
      placed = tourCalloutRect(hole, _targets[_tour.currentIndex()].side, TourCallout::kWidth, natural, overlay);
    } else {
      placed = {(overlay.width - TourCallout::kWidth) / 2, (overlay.height - natural) / 2,
                static_cast<double>(TourCallout::kWidth), static_cast<double>(natural)};
    }
    Gtk::Allocation a(static_cast<int>(std::lround(placed.x)), static_cast<int>(std::lround(placed.y)),
                      TourCallout::kWidth, natural);
    _callout->size_allocate(a);
  }
  if (_skip) _skip->size_allocate(_skipAllocation(overlay, targetShown ? hole : TourRect{}, placed));
}

Gtk::Allocation CoachMarkOverlay::_skipAllocation(const TourRect& overlay, const TourRect& hole,
                                                  const TourRect& callout) const {
  int minimum = 0, naturalWidth = 0, naturalHeight = 0;
  _skip->get_preferred_width(minimum, naturalWidth);
  _skip->get_preferred_height(minimum, naturalHeight);
  const TourRect at = tourSkipRect(naturalWidth, naturalHeight, overlay, hole, callout, _controls());
  return Gtk::Allocation(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)), naturalWidth,
                         naturalHeight);
}

bool CoachMarkOverlay::_skipMisplaced() const {
  TourLayer* layer = _layer();
  if (!_skip || !layer) return false;
  const TourRect overlay{0, 0, static_cast<double>(layer->get_allocated_width()),
                         static_cast<double>(layer->get_allocated_height())};
  TourRect hole, callout;
  if (!currentHole(hole)) hole = {};
  if (_callout && !_rectInLayer(*_callout, callout)) callout = {};
  const Gtk::Allocation want = _skipAllocation(overlay, hole, callout), now = _skip->get_allocation();
  return want.get_x() != now.get_x() || want.get_y() != now.get_y();
}

void CoachMarkOverlay::abandon() { _close(); }

void CoachMarkOverlay::_close() {
  // The layer goes unless its host has destroyed it already; left behind, it would draw for an owner
  // that is gone.
  if (TourLayer* layer = _layer()) destroyWidget(*layer);
  _layerLiveness.reset();
  _callout = nullptr;
  _skip = nullptr;
  _host = nullptr;
  // Let go of ourselves once the click that closed us has finished.
  if (auto self = std::move(_self)) Glib::signal_idle().connect_once([self] {});
}

}  // namespace tovra
