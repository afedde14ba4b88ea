// captureFailure: awaits a task and hands back its failure instead of throwing it.
//
// A co_await may not stand inside a catch handler, so code that must await something after a failure
// (end a session, log through an awaited call, retry) keeps the failure first and acts on it after:
//
//   std::exception_ptr failure = co_await captureFailure(store(session));
//   if (failure) co_await endSession();
//
// Failures are told apart by type (failureIs<DatabaseClosedError>(failure)), never by their text.
#pragma once

#include <exception>
#include <optional>
#include <utility>

#include "app/core/async/task.h"

namespace tovra {

// A task's value, or the failure that ended it.
template <typename T>
struct Captured {
  std::optional<T> value;
  std::exception_ptr failure;
};

inline Task<std::exception_ptr> captureFailure(Task<void> task) {
  std::exception_ptr failure;
  try {
    co_await std::move(task);
  } catch (...) {
    failure = std::current_exception();
  }
  co_return failure;
}

template <typename T>
Task<Captured<T>> captureFailure(Task<T> task) {
  Captured<T> out;
  try {
    out.value.emplace(co_await std::move(task));
  } catch (...) {
    out.failure = std::current_exception();
  }
  co_return out;
}

// Whether `failure` is (or derives from) E.
template <typename E>
bool failureIs(const std::exception_ptr& failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
}

// A copy of `failure` when it is (or derives from) E, to read what it carries; none otherwise.
template <typename E>
std::optional<E> failureAs(const std::exception_ptr& failure) {
  if (!failure) return std::nullopt;
  try {
    std::rethrow_exception(failure);
  } catch (const E& e) {
    return e;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace tovra
