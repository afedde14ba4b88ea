#include "app/components/dashboard/bar_stamps.h"

#include <bit>
#include <cmath>
#include <unordered_map>

#include "app/components/cairo_drawing.h"

namespace tovra {

namespace {

struct StampKey {
  std::uint64_t scale;
  std::uint64_t width;
  std::uint64_t laneHeight;
  std::uint64_t opacity;
  std::uint32_t color;
  int phaseX;  // 1/256 of a pixel, cairo's own grid
  int phaseY;
  bool operator==(const StampKey&) const = default;
};

struct StampKeyHash {
  std::size_t operator()(const StampKey& k) const {
    std::size_t h = k.scale;
    for (std::uint64_t part : {k.width, k.laneHeight, k.opacity, std::uint64_t{k.color},
                               std::uint64_t(k.phaseX) << 16 | std::uint64_t(k.phaseY)})
      h = h * 1'000'003 ^ part;
    return h;
  }
};

// Bounded: a few thousand stamps of a few kilobytes each.
constexpr std::size_t kMostStamps = 4096;

std::unordered_map<StampKey, cairo_surface_t*, StampKeyHash>& stamps() {
  static auto* kept = new std::unordered_map<StampKey, cairo_surface_t*, StampKeyHash>();
  return *kept;
}

std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

}  // namespace

std::optional<BarStamps> BarStamps::forContext(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_surface_t* target = cairo_get_group_target(cr);
  double sx = 1, sy = 1, ox = 0, oy = 0;
  cairo_surface_get_device_scale(target, &sx, &sy);
  cairo_surface_get_device_offset(target, &ox, &oy);
  if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.xx != m.yy || sx != sy) return std::nullopt;
  return BarStamps(cr, m.xx * sx, m.x0 * sx + ox, m.y0 * sy + oy, sx, sy, ox, oy);
}

void BarStamps::paint(double xs, double width, double laneHeight, std::uint32_t color, double opacity) const {
  // The bar with its outline touches user x from xs to xs + width + 1 and y from 3.5 to laneHeight − 3.5.
  const double left = _scale * xs + _originX;
  const double top = _scale * 3.5 + _originY;
  const int column = static_cast<int>(std::floor(left)) - 1;
  const int row = static_cast<int>(std::floor(top)) - 1;
  const int phaseX = static_cast<int>(std::lround((left - column) * 256));
  const int phaseY = static_cast<int>(std::lround((top - row) * 256));
  const StampKey key{bits(_scale), bits(width), bits(laneHeight), bits(opacity), color, phaseX, phaseY};

  auto found = stamps().find(key);
  if (found == stamps().end()) {
    if (stamps().size() >= kMostStamps) clear();
    const int w = static_cast<int>(std::ceil(phaseX / 256.0 + _scale * (width + 1))) + 2;
    const int h = static_cast<int>(std::ceil(phaseY / 256.0 + _scale * (laneHeight - 7))) + 2;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* stamp = cairo_create(surface);
    // The same user-space path, moved so that its first touched pixel lies at the phase.
    cairo_translate(stamp, phaseX / 256.0 - _scale * xs, phaseY / 256.0 - _scale * 3.5);
    cairo_scale(stamp, _scale, _scale);
    cairo_set_line_width(stamp, 1);
    cairo_drawing::roundedRect(stamp, xs + 0.5, 4, width, laneHeight - 8, 4);
    cairo_drawing::setColor(stamp, color, opacity);
    cairo_fill_preserve(stamp);
    cairo_stroke(stamp);
    cairo_destroy(stamp);
    // Composited in the target's logical units, which its device scale turns into whole pixels.
    cairo_surface_set_device_scale(surface, _deviceScaleX, _deviceScaleY);
    found = stamps().emplace(key, surface).first;
  }

  cairo_save(_cr);
  cairo_identity_matrix(_cr);
  cairo_set_source_surface(_cr, found->second, (column - _deviceOffsetX) / _deviceScaleX,
                           (row - _deviceOffsetY) / _deviceScaleY);
  cairo_paint(_cr);
  cairo_restore(_cr);
}

void BarStamps::clear() {
  for (auto& [key, surface] : stamps()) cairo_surface_destroy(surface);
  stamps().clear();
}

}  // namespace tovra
