#include "app/services/dashboard/session_block_metrics.h"

namespace tovra {

TodayMetrics metricsWith(const models::SessionBlock& block, const CategoryMap* categories) {
  return ChartDataHelper::calculateTodayMetrics(block.sessions(), categories);
}

}  // namespace tovra
