// BarStamps: narrow timeline bars painted from stamps.
//
// A whole day puts thousands of bars a few pixels wide over each other, and each one filled and
// stroked on its own costs far more than its few pixels. A stamp is one bar (fill, then outline) drawn
// once into a small image at its sub-pixel offset, colour and opacity; every later bar with the same
// offset is that image composited at whole device pixels. The bars keep their order, and compositing
// the stamp equals the fill and the stroke composited in turn (over is associative), but for 8-bit
// rounding: a few levels in 255 where bars pile up.
//
// UI thread only: the stamps are kept across frames and views for the process, a cache no screen owns.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <optional>

namespace tovra {

class BarStamps {
 public:
  // Stamps for `cr` when its user space reaches the device pixels by a translation and one uniform
  // scale; none otherwise (the bars are then drawn directly).
  static std::optional<BarStamps> forContext(cairo_t* cr);

  // The bar of the timeline painter: a rounded rectangle from xs + 0.5, `width` wide, over a lane
  // `laneHeight` high, filled and outlined in `color` at `opacity`.
  void paint(double xs, double width, double laneHeight, std::uint32_t color, double opacity) const;

  // Whether a bar this wide is drawn from a stamp: only narrow ones come back often enough.
  static bool takes(double width) { return width <= kWidestStamped; }

  // Drops every stamp (tests; a change of lane height or scale leaves old ones unused).
  static void clear();

 private:
  static constexpr double kWidestStamped = 4;

  BarStamps(cairo_t* cr, double scale, double originX, double originY, double deviceScaleX, double deviceScaleY,
            double deviceOffsetX, double deviceOffsetY)
      : _cr(cr),
        _scale(scale),
        _originX(originX),
        _originY(originY),
        _deviceScaleX(deviceScaleX),
        _deviceScaleY(deviceScaleY),
        _deviceOffsetX(deviceOffsetX),
        _deviceOffsetY(deviceOffsetY) {}

  cairo_t* _cr;
  double _scale;    // user unit to backend pixels
  double _originX;  // backend pixel of user x = 0
  double _originY;
  double _deviceScaleX;
  double _deviceScaleY;
  double _deviceOffsetX;
  double _deviceOffsetY;
};

}  // namespace tovra
