// DailyTimelineChart: the "Interactive Timeline" card's content: a legend, and today's sessions as bars
// on one time axis with today's task windows behind them (TimelinePainter). The scroll wheel zooms
// around the pointer and a horizontal scroll pans; the chart takes those events, so the page behind it
// stays. Hovering shows the figures of the block under the pointer in a tooltip in the window's
// overlay, which lets pointer events through; a click opens the session sheet. The tooltip is built
// when a block is first hovered and then only refilled and moved until it is hidden.
//
// The visible window and the hover survive data updates.
//
// Widget names: "daily-timeline-chart", "timeline-chart-area", "timeline-tooltip",
// "timeline-tooltip-task".
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>

#include "app/core/time/date_time.h"
#include "app/models/app_session.h"
#include "app/models/session_block.h"
#include "app/models/task.h"
#include "app/models/timeline_viewport.h"
#include "app/services/sessions/category_map.h"

namespace Gtk {
class Label;
class Overlay;
}  // namespace Gtk

namespace tovra {

class DailyTimelineChart : public Gtk::Box {
 public:
  using OpenSession = std::function<void(const models::AppSession&)>;

  explicit DailyTimelineChart(OpenSession openSession);
  ~DailyTimelineChart() override;

  void update(std::vector<models::AppSession> sessions, DateTime date, std::vector<models::Task> tasks,
              CategoryMap categories, bool isDark);

  const models::TimelineViewport& viewport() const { return _viewport; }
  const std::optional<models::SessionBlock>& hoveredBlock() const { return _hoveredBlock; }
  Gtk::DrawingArea& area() { return *_area; }
  Gtk::Widget* tooltip() const { return _tooltip; }

  // The pointer handlers, in chart coordinates.
  void handleScroll(double x, double dx, double dy);
  void handleHover(double x);
  void handleExit();
  void handleTap(double x);

 private:
  void _regroup();
  void _showTooltip();
  void _buildTooltip(Gtk::Overlay& overlay);
  void _hideTooltip();
  double _width() const;

  OpenSession _openSession;
  Gtk::DrawingArea* _area = nullptr;
  Gtk::Widget* _tooltip = nullptr;
  // The tooltip's parts that change with the block; valid while _tooltip is.
  struct TooltipParts {
    Gtk::Label* task = nullptr;
    Gtk::Label* range = nullptr;
    Gtk::Label* apps = nullptr;
    Gtk::Label* figures[4] = {};
  } _tooltipParts;

  std::vector<models::AppSession> _sessions;
  DateTime _date;
  std::vector<models::Task> _tasks;
  CategoryMap _categories;
  bool _isDark = false;
  std::vector<models::SessionBlock> _blocks;
  std::vector<models::SessionBlock> _taskBlocks;

  models::TimelineViewport _viewport{0, 1440};
  bool _isHovering = false;
  double _hoverX = 0;
  std::optional<models::SessionBlock> _hoveredBlock;
  std::optional<double> _pressX;
};

}  // namespace tovra
