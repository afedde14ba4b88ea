// Whether, and after how long, an asynchronous provider that failed computes again by itself.
//
// The policy gets the number of retries already made for this failure streak (0 for the first) and the
// error; it answers the delay before the next attempt, or nullopt for none. A success ends the streak;
// so does an invalidation or a change of a watched provider.
#pragma once

#include <exception>
#include <functional>
#include <optional>

#include "app/core/async/scheduler.h"

namespace tovra {

using RetryPolicy = std::function<std::optional<Duration>(int retryCount, const std::exception_ptr& error)>;

// The container's default: 200 ms, doubling up to 6.4 s, at most 10 retries. Programming errors
// (std::logic_error, such as a provider that must be overridden) are not retried.
std::optional<Duration> defaultRetry(int retryCount, const std::exception_ptr& error);

// Declines every retry: the provider stays in its error state until something invalidates it.
std::optional<Duration> noRetry(int retryCount, const std::exception_ptr& error);

}  // namespace tovra
