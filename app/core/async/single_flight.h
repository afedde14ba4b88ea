// SingleFlight<T>: join the call in progress, or start one.
//
// The first caller of run() starts the work; callers that arrive while it runs wait for the same
// outcome (its value, or its failure rethrown to each of them); a caller after it has finished starts
// anew. SingleFlightGroup does the same per key (one flight per key at a time).
//
//   Task<Session> refresh() { return _refresh.run([this] { return _refreshOnce(); }); }
//
// UI thread only. Every task run() returns must be awaited: the first one is the flight itself. The
// flight's state is shared with the running call, so destroying the owner while a flight runs leaves the
// joined callers to finish with it.
#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/core/async/capture_failure.h"
#include "app/core/async/completer.h"
#include "app/core/async/task.h"

namespace tovra {

namespace detail {

template <typename T>
struct Flight {
  std::vector<Completer<T>> joined;
};

template <typename T>
void settleFlight(Flight<T>& flight, const std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>& value,
                  const std::exception_ptr& failure) {
  for (Completer<T>& waiter : flight.joined) {
    if (failure)
      waiter.completeError(failure);
    else if constexpr (std::is_void_v<T>)
      waiter.complete();
    else
      waiter.complete(*value);
  }
}

// Runs `start` as the flight held in `slot`, then settles every joined caller.
template <typename T>
Task<T> fly(std::shared_ptr<Flight<T>> flight, std::function<Task<T>()> start,
            std::function<void(const std::shared_ptr<Flight<T>>&)> land) {
  if constexpr (std::is_void_v<T>) {
    std::exception_ptr failure = co_await captureFailure(start());
    land(flight);
    settleFlight<T>(*flight, true, failure);
    if (failure) std::rethrow_exception(failure);
  } else {
    Captured<T> outcome = co_await captureFailure(start());
    land(flight);
    settleFlight<T>(*flight, outcome.value, outcome.failure);
    if (outcome.failure) std::rethrow_exception(outcome.failure);
    co_return std::move(*outcome.value);
  }
}

template <typename T>
Task<T> awaitJoined(Completer<T> mine) {
  co_return co_await mine.future();
}

// Registers at once, not when the returned task starts: a caller that awaits later than the flight
// lands still gets its outcome.
template <typename T>
Task<T> join(const std::shared_ptr<Flight<T>>& flight) {
  Completer<T> mine;
  flight->joined.push_back(mine);
  return awaitJoined<T>(std::move(mine));
}

}  // namespace detail

template <typename T = void>
class SingleFlight {
 public:
  Task<T> run(std::function<Task<T>()> start) {
    if (auto flight = *_slot) return detail::join<T>(std::move(flight));
    auto flight = std::make_shared<detail::Flight<T>>();
    *_slot = flight;
    std::weak_ptr<std::shared_ptr<detail::Flight<T>>> slot = _slot;
    return detail::fly<T>(flight, std::move(start), [slot](const std::shared_ptr<detail::Flight<T>>& landed) {
      if (auto s = slot.lock(); s && *s == landed) s->reset();
    });
  }
  bool inFlight() const { return static_cast<bool>(*_slot); }

 private:
  std::shared_ptr<std::shared_ptr<detail::Flight<T>>> _slot = std::make_shared<std::shared_ptr<detail::Flight<T>>>();
};

template <typename T = void, typename Key = std::string>
class SingleFlightGroup {
  using Flights = std::map<Key, std::shared_ptr<detail::Flight<T>>>;

 public:
  Task<T> run(Key key, std::function<Task<T>()> start) {
    if (auto found = _flights->find(key); found != _flights->end()) return detail::join<T>(found->second);
    auto flight = std::make_shared<detail::Flight<T>>();
    _flights->emplace(key, flight);
    std::weak_ptr<Flights> flights = _flights;
    return detail::fly<T>(flight, std::move(start), [flights, key](const std::shared_ptr<detail::Flight<T>>& landed) {
      auto all = flights.lock();
      if (!all) return;
      if (auto found = all->find(key); found != all->end() && found->second == landed) all->erase(found);
    });
  }
  bool inFlight(const Key& key) const { return _flights->count(key) > 0; }

 private:
  std::shared_ptr<Flights> _flights = std::make_shared<Flights>();
};

}  // namespace tovra
