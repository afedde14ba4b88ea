// SingleFlight<T>: join the call in progress, or start one.
//
// The first caller of run() starts the work; callers that arrive while it runs wait for the same
// outcome (its value, or its failure rethrown to each of them); a caller after it has finished starts
// anew. SingleFlightGroup does the same per key (one flight per key at a time).
//
//   Task<Session> refresh() { return _refresh.run([this] { return _refreshOnce(); }); }
//
// A caller arrives when it calls run(); the work starts when the first of the tasks handed out is
// awaited, whichever it is, so tasks awaited out of order or dropped unawaited never wait on a flight
// that cannot start. UI thread only. The flights are shared with the running calls, so destroying the
// owner while a flight runs leaves the joined callers to finish with it; a flight whose own task is
// destroyed before it lands fails its joined callers with AbandonedFlightError.
#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/core/async/capture_failure.h"
#include "app/core/async/completer.h"
#include "app/core/async/task.h"

namespace tovra {

// The call a caller joined was destroyed before it finished.
class AbandonedFlightError : public std::runtime_error {
 public:
  AbandonedFlightError() : std::runtime_error("The call in progress was abandoned") {}
};

namespace detail {

template <typename T>
struct Flight {
  std::vector<Completer<T>> seats;  // one per caller, by the order they arrived
  bool started = false;
  bool settled = false;
};

template <typename T, typename Key>
using Flights = std::map<Key, std::shared_ptr<Flight<T>>>;

// Takes the flight out of `flights` on every way out of the call that flies it, so no key stays taken,
// and fails the other callers when that call is destroyed before it lands.
template <typename T, typename Key>
class Landing {
 public:
  Landing(std::shared_ptr<Flights<T, Key>> flights, Key key, std::shared_ptr<Flight<T>> flight)
      : _flights(std::move(flights)), _key(std::move(key)), _flight(std::move(flight)) {}
  Landing(const Landing&) = delete;
  Landing& operator=(const Landing&) = delete;
  ~Landing() {
    land();
    if (_flight->settled) return;
    _flight->settled = true;
    for (Completer<T>& seat : _flight->seats) seat.completeError(std::make_exception_ptr(AbandonedFlightError()));
  }

  void land() {
    if (auto found = _flights->find(_key); found != _flights->end() && found->second == _flight) _flights->erase(found);
  }

 private:
  std::shared_ptr<Flights<T, Key>> _flights;
  Key _key;
  std::shared_ptr<Flight<T>> _flight;
};

// Calls `start` inside a coroutine: a start that throws before it has a task fails like its task would.
template <typename T>
Task<T> startFlight(std::function<Task<T>()> start) {
  co_return co_await start();
}

// The task of one caller, seated on `flight` when it called: the first of them to be awaited flies it.
template <typename T, typename Key>
Task<T> board(std::shared_ptr<Flights<T, Key>> flights, Key key, std::shared_ptr<Flight<T>> flight, std::size_t seat,
              std::function<Task<T>()> start) {
  if (flight->started) co_return co_await flight->seats[seat].future();
  flight->started = true;
  Landing<T, Key> landing(flights, key, flight);
  if constexpr (std::is_void_v<T>) {
    std::exception_ptr failure = co_await captureFailure(startFlight<T>(std::move(start)));
    landing.land();
    flight->settled = true;
    for (std::size_t i = 0; i < flight->seats.size(); ++i) {
      if (i == seat) continue;
      if (failure)
        flight->seats[i].completeError(failure);
      else
        flight->seats[i].complete();
    }
    if (failure) std::rethrow_exception(failure);
  } else {
    Captured<T> outcome = co_await captureFailure(startFlight<T>(std::move(start)));
    landing.land();
    flight->settled = true;
    for (std::size_t i = 0; i < flight->seats.size(); ++i) {
      if (i == seat) continue;
      if (outcome.failure)
        flight->seats[i].completeError(outcome.failure);
      else
        flight->seats[i].complete(*outcome.value);
    }
    if (outcome.failure) std::rethrow_exception(outcome.failure);
    co_return std::move(*outcome.value);
  }
}

}  // namespace detail

template <typename T = void, typename Key = std::string>
class SingleFlightGroup {
 public:
  Task<T> run(Key key, std::function<Task<T>()> start) {
    std::shared_ptr<detail::Flight<T>>& flight = (*_flights)[key];
    if (!flight) flight = std::make_shared<detail::Flight<T>>();
    flight->seats.emplace_back();
    return detail::board<T, Key>(_flights, std::move(key), flight, flight->seats.size() - 1, std::move(start));
  }
  // Whether the work for `key` is running.
  bool inFlight(const Key& key) const {
    auto found = _flights->find(key);
    return found != _flights->end() && found->second->started;
  }

 private:
  std::shared_ptr<detail::Flights<T, Key>> _flights = std::make_shared<detail::Flights<T, Key>>();
};

template <typename T = void>
class SingleFlight {
 public:
  Task<T> run(std::function<Task<T>()> start) { return _flights.run(std::monostate(), std::move(start)); }
  bool inFlight() const { return _flights.inFlight(std::monostate()); }

 private:
  SingleFlightGroup<T, std::monostate> _flights;
};

}  // namespace tovra
