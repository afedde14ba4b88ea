// joinSucceededFetches: one account or calendar that fails does not hide the others. The fetches run
// side by side; the lists of those that succeeded are joined in start order. Each failure is logged as
// a warning under "Providers" with `message` and the failure's text form. Only when every fetch failed
// is the first failure in start order rethrown, so that "offline" still shows without a network.
#pragma once

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "app/core/async/capture_failure.h"
#include "app/core/async/task.h"
#include "app/core/async/when_all.h"
#include "app/core/log/app_logger.h"

namespace tovra {

// "TaskImportException(api): … API error 500", "CalendarIntegrationException(offline): …", else what().
std::string fetchFailureText(const std::exception_ptr& failure);

template <typename T>
Task<std::vector<T>> joinSucceededFetches(std::vector<Task<std::vector<T>>> fetches, std::string message) {
  std::vector<Task<Captured<std::vector<T>>>> captured;
  captured.reserve(fetches.size());
  for (auto& fetch : fetches) captured.push_back(captureFailure(std::move(fetch)));
  std::vector<Captured<std::vector<T>>> outcomes = co_await whenAll(std::move(captured));

  std::vector<T> joined;
  std::exception_ptr firstFailure;
  bool anySucceeded = false;
  for (auto& outcome : outcomes) {
    if (outcome.failure) {
      AppLogger::warning("Providers", message, fetchFailureText(outcome.failure));
      if (!firstFailure) firstFailure = outcome.failure;
      continue;
    }
    anySucceeded = true;
    for (auto& item : *outcome.value) joined.push_back(std::move(item));
  }
  if (!anySucceeded && firstFailure) std::rethrow_exception(firstFailure);
  co_return joined;
}

}  // namespace tovra
