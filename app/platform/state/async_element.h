// What asynchronous providers (future and stream) share (internal): an AsyncValue that keeps its
// previous outcome while loading, an awaitable future, and retries after errors.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "app/core/async/scheduler.h"
#include "app/core/async/task.h"
#include "app/platform/state/async_outcome.h"
#include "app/platform/state/async_value.h"
#include "app/platform/state/provider_element.h"
#include "app/platform/state/provider_error.h"
#include "app/platform/state/provider_subscription.h"
#include "app/platform/state/ref.h"

namespace tovra::detail {

template <typename T>
class AsyncElement : public ValueElement<AsyncValue<T>> {
 public:
  using ValueElement<AsyncValue<T>>::ValueElement;

  // The outcome of the running computation, or the current one when nothing runs. A computation that is
  // superseded hands its waiters on to the one that replaces it.
  Task<T> future() {
    const AsyncValue<T>& current = this->value();
    auto keep = keepAlive(*this);
    if (current.isLoading()) return awaitOutcome(_pending, std::move(keep));
    auto settled = std::make_shared<Outcome<T>>();
    if (current.hasError()) {
      settled->resolve(nullptr, current.error());
    } else {
      settled->resolve(current.sharedValue(), nullptr);
    }
    return awaitOutcome(std::move(settled), std::move(keep));
  }

  // Results of the current computation (older ones never get here).
  void settleData(T value) {
    ContainerCore::Batch batch(this->core());
    _retryCount = 0;
    auto next = AsyncValue<T>::data(std::move(value));
    auto pending = std::exchange(_pending, nullptr);
    this->publish(next);
    if (pending) pending->resolve(next.sharedValue(), nullptr);
  }
  void settleError(std::exception_ptr error) {
    ContainerCore::Batch batch(this->core());
    auto computation = this->computation();
    auto pending = std::exchange(_pending, nullptr);
    this->publish(this->value().withError(error));
    if (pending) pending->resolve(nullptr, error);
    if (this->computation() == computation) _scheduleRetry(error);
  }

 protected:
  // Called first by build(): loading (keeping the previous outcome), with a future to await.
  // False when what it told listeners made them invalidate this provider already.
  bool beginComputation(const Ref& ref) {
    if (!_pending) _pending = std::make_shared<Outcome<T>>();  // first: listeners may await it
    if (!this->hasValue()) {
      this->publish(AsyncValue<T>::loading());
    } else {
      this->publish(this->value().asLoading());
    }
    if (!this->isFirstBuild()) this->notifyDependents(Aspect::handle);
    return ref.mounted();
  }

  void computationEnded() override {
    _cancelRetry();
    if (!_retrying) _retryCount = 0;
  }
  void disposed() override {
    _cancelRetry();
    if (auto pending = std::exchange(_pending, nullptr))
      pending->resolve(nullptr, std::make_exception_ptr(ProviderDisposedError(
                                    this->definition().displayName() + " was disposed before its value arrived")));
  }

 private:
  void _scheduleRetry(const std::exception_ptr& error) {
    const RetryPolicy& policy =
        this->definition().options.retry ? this->definition().options.retry : this->core().defaultRetry();
    std::optional<Duration> wait;
    try {
      wait = policy(_retryCount, error);
    } catch (...) {
      wait.reset();
    }
    if (!wait) return;
    _retryScheduler = &Scheduler::current();
    std::weak_ptr<Computation> weak = this->computation();
    _retryTimer = _retryScheduler->schedule(*wait, [weak] {
      auto computation = weak.lock();
      if (!computation || !computation->element) return;
      static_cast<AsyncElement*>(computation->element)->_retryNow();
    });
  }
  void _retryNow() {
    _retryTimer = 0;
    ++_retryCount;
    _retrying = true;
    this->markDirty();  // recomputes now if somebody listens, else on the next read
    _retrying = false;
  }
  void _cancelRetry() {
    if (_retryTimer) _retryScheduler->cancel(_retryTimer);
    _retryTimer = 0;
  }

  std::shared_ptr<Outcome<T>> _pending;  // while loading
  int _retryCount = 0;
  bool _retrying = false;
  Scheduler* _retryScheduler = nullptr;
  Scheduler::TimerId _retryTimer = 0;
};

}  // namespace tovra::detail

namespace tovra {

// p.future(): reads give a Task<T> with the provider's next (or current) value; it throws the error of
// a failed computation. Watching it depends on the running computation, not on each state change.
template <typename T>
class FutureOf {
 public:
  using Value = Task<T>;
  static constexpr detail::Aspect aspect = detail::Aspect::handle;
  explicit FutureOf(detail::DefinitionPtr definition) : _definition(std::move(definition)) {}
  const detail::DefinitionPtr& definition() const { return _definition; }
  static Task<T> readFrom(detail::ElementBase& element) {
    return static_cast<detail::AsyncElement<T>&>(element).future();
  }

 private:
  detail::DefinitionPtr _definition;
};

}  // namespace tovra
