#include "app/platform/state/retry_policy.h"

#include <algorithm>
#include <stdexcept>

namespace tovra {

std::optional<Duration> defaultRetry(int retryCount, const std::exception_ptr& error) {
  constexpr int kMaxRetries = 10;
  constexpr Duration kFirst = std::chrono::milliseconds(200);
  constexpr Duration kLongest = std::chrono::milliseconds(6400);
  if (retryCount >= kMaxRetries) return std::nullopt;
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::logic_error&) {
    return std::nullopt;
  } catch (...) {
  }
  return std::min(kLongest, Duration(kFirst * (1 << std::min(retryCount, 6))));
}

std::optional<Duration> noRetry(int, const std::exception_ptr&) { return std::nullopt; }

}  // namespace tovra
