#include "app/services/sessions/align_to_interval.h"

#include <cstdint>

namespace tovra {

DateTime alignToInterval(const DateTime& time) {
  constexpr std::int64_t kBlockMillis = std::chrono::milliseconds(kBlockLength).count();
  const std::int64_t millis = time.millisecondsSinceEpoch();
  std::int64_t blocks = millis / kBlockMillis;
  if (millis % kBlockMillis < 0) --blocks;  // floor, also before 1970
  return DateTime::fromMillisecondsSinceEpoch(blocks * kBlockMillis, time.isUtc());
}

}  // namespace tovra
