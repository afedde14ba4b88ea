// A timeline block's figures: the day-metrics routine over the block's sessions, without history (so
// no baseline bonus). Beside ChartDataHelper because models may not include services.
#pragma once

#include "app/models/session_block.h"
#include "app/services/sessions/category_map.h"
#include "app/services/sessions/chart_data_helper.h"

namespace tovra {

TodayMetrics metricsWith(const models::SessionBlock& block, const CategoryMap* categories);

}  // namespace tovra
