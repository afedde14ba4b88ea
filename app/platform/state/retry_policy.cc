#include "app/platform/state/retry_policy.h"

#include <algorithm>
#include <stdexcept>

#include "app/core/async/capture_failure.h"

namespace tovra {

std::optional<Duration> defaultRetry(int retryCount, const std::exception_ptr& error) {
  constexpr int kMaxRetries = 10;
  constexpr Duration kFirst = std::chrono::milliseconds(200);
  constexpr Duration kLongest = std::chrono::milliseconds(6400);
  if (retryCount >= kMaxRetries) return std::nullopt;
  // A programming error fails the same way every time.
  if (failureIs<std::logic_error>(error)) return std::nullopt;
  return std::min(kLongest, Duration(kFirst * (1 << std::min(retryCount, 6))));
}

std::optional<Duration> noRetry(int, const std::exception_ptr&) { return std::nullopt; }

}  // namespace tovra
