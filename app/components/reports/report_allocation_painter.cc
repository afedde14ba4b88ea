#include "app/components/reports/report_allocation_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/components/cairo_drawing.h"
#include "app/services/reports/report_chart_scale.h"

namespace tovra {

namespace {

namespace cd = cairo_drawing;

constexpr double kLeft = 32 + 6;
constexpr double kBottom = 24;
constexpr double kTop = 8;
constexpr double kBarWidth = 32;

struct Group {
  const char* name;
  std::uint32_t color;
  double PeriodCategoryData::*hours;
};
constexpr Group kGroups[] = {{"Deep Work", 0xFF10AC84, &PeriodCategoryData::deepWorkHours},
                             {"Operations", 0xFF54A0FF, &PeriodCategoryData::operationsHours},
                             {"Personal", 0xFFFF4757, &PeriodCategoryData::personalHours},
                             {"Miscellaneous", 0xFF8395A7, &PeriodCategoryData::miscHours}};

}  // namespace

double ReportAllocationPainter::barCentre(int bar, double width) const {
  const double plot = std::max(1.0, width - kLeft);
  return kLeft + plot * (bar == 0 ? 0.3 : 0.7);
}

std::optional<int> ReportAllocationPainter::barAt(double x, double width) const {
  for (int bar : {0, 1})
    if (std::fabs(x - barCentre(bar, width)) <= kBarWidth / 2 + 12) return bar;
  return std::nullopt;
}

std::vector<std::string> ReportAllocationPainter::tooltipLines(int bar) const {
  const PeriodCategoryData& data = bar == 0 ? previous : current;
  std::vector<std::string> out = {bar == 0 ? previousLabel : currentLabel};
  for (const Group& g : kGroups) out.push_back(std::string(g.name) + ": " + report_chart_scale::formatHours(data.*g.hours));
  return out;
}

void ReportAllocationPainter::paint(cairo_t* cr, double width, double height) const {
  const report_chart_scale::AllocationAxis axis = report_chart_scale::allocationAxis(previous.total(), current.total());
  const double top = axis.top;
  const double plotBottom = height - kBottom, plotH = std::max(1.0, plotBottom - kTop);
  auto yOf = [&](double v) { return plotBottom - v / top * plotH; };

  // One line and its label at every step of the axis.
  const int steps = static_cast<int>(std::lround(axis.top / axis.step));
  cairo_set_line_width(cr, 1);
  for (int i = 0; i <= steps; ++i) {
    const double y = std::round(yOf(axis.step * i)) + 0.5;
    cd::setInk(cr, isDark, 0.08);
    cairo_move_to(cr, kLeft, y);
    cairo_line_to(cr, width, y);
    cairo_stroke(cr);
    cd::setInk(cr, isDark, 0.55);
    cd::drawText(cr, std::to_string(std::lround(axis.step * i)) + "h", kLeft - 6, y - 7,
                 {.sizePx = 10, .align = cd::TextAlign::right});
  }

  for (int bar : {0, 1}) {
    const PeriodCategoryData& data = bar == 0 ? previous : current;
    const double cx = barCentre(bar, width);
    cd::setInk(cr, isDark, 0.75);
    cd::drawText(cr, bar == 0 ? previousLabel : currentLabel, cx, plotBottom + 6,
                 {.sizePx = 11, .bold = true, .align = cd::TextAlign::centre});
    const double total = data.total();
    if (total <= 0) continue;
    // Rounded at the stack's outline only: clip to one rounded bar, then fill the parts.
    cairo_save(cr);
    cd::roundedRect(cr, cx - kBarWidth / 2, yOf(total), kBarWidth, plotBottom - yOf(total), 4);
    cairo_clip(cr);
    double below = 0;
    for (const Group& g : kGroups) {
      const double hours = data.*g.hours;
      if (hours <= 0) continue;
      cd::setColor(cr, g.color);
      cairo_rectangle(cr, cx - kBarWidth / 2, yOf(below + hours), kBarWidth, yOf(below) - yOf(below + hours));
      cairo_fill(cr);
      below += hours;
    }
    cairo_restore(cr);
  }

  if (!pointed) return;
  const std::vector<std::string> lines = tooltipLines(*pointed);
  double boxW = 0;
  for (const auto& l : lines) boxW = std::max(boxW, cd::textWidth(cr, l, {.sizePx = 11, .bold = true}));
  boxW += 20;
  const double boxH = lines.size() * 16 + 12;
  const double cx = barCentre(*pointed, width);
  const double bx = std::clamp(cx - boxW / 2, 0.0, std::max(0.0, width - boxW));
  const double by = std::max(0.0, kTop);
  cd::roundedRect(cr, bx, by, boxW, boxH, 6);
  cd::setColor(cr, isDark ? 0xFF1E1E22 : 0xFFFFFFFF);
  cairo_fill_preserve(cr);
  cd::setInk(cr, isDark, 0.15);
  cairo_stroke(cr);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 0) cd::setInk(cr, isDark, 0.85);
    else cd::setColor(cr, kGroups[i - 1].color);
    cd::drawText(cr, lines[i], bx + boxW / 2, by + 6 + i * 16, {.sizePx = 11, .bold = true, .align = cd::TextAlign::centre});
  }
}

}  // namespace tovra
