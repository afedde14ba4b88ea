#include "app/services/shell/sidebar_resize_drag.h"

#include <gtest/gtest.h>

namespace tovra {
namespace {

TEST(SidebarResizeDragTest, WidthFollowsThePointerInvertedForALeadingHandleAndClamped) {
  struct Case {
    const char* name;
    ResizeHandleEdge edge;
    double startWidth, startX, pointerX, want;
  };
  const Case cases[] = {
      {"trailing, 50 right widens", ResizeHandleEdge::trailing, 300, 500, 550, 350},
      {"trailing, 50 left narrows", ResizeHandleEdge::trailing, 300, 500, 450, 250},
      {"leading, 50 right narrows", ResizeHandleEdge::leading, 300, 900, 950, 250},
      {"leading, 50 left widens", ResizeHandleEdge::leading, 300, 900, 850, 350},
      {"trailing, far left stops at the minimum", ResizeHandleEdge::trailing, 300, 500, 0, 220},
      {"trailing, far right stops at the maximum", ResizeHandleEdge::trailing, 300, 500, 2000, 480},
      {"leading, far right stops at the minimum", ResizeHandleEdge::leading, 300, 900, 2000, 220},
      {"leading, far left stops at the maximum", ResizeHandleEdge::leading, 300, 900, 0, 480},
      {"no travel", ResizeHandleEdge::leading, 300, 900, 900, 300},
  };
  for (const auto& c : cases) {
    SidebarResizeDrag drag(c.edge, 220, 480);
    drag.start(c.startWidth, c.startX);
    EXPECT_EQ(drag.update(c.pointerX), c.want) << c.name;
  }
}

TEST(SidebarResizeDragTest, EachDragStartsFromTheWidthItIsGiven) {
  SidebarResizeDrag drag(ResizeHandleEdge::trailing, 220, 480);
  drag.start(300, 100);
  EXPECT_EQ(drag.update(160), 360);
  // The owner kept 360; the next drag starts there, from a new pointer position.
  drag.start(360, 400);
  EXPECT_EQ(drag.update(390), 350);
  EXPECT_EQ(drag.startWidth(), 360);
  EXPECT_EQ(drag.startX(), 400);
}

}  // namespace
}  // namespace tovra
