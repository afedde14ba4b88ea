// TurnQueue: work under one key runs one call at a time, in the order the calls arrived; work under
// different keys runs freely. Unlike SerialFlight, every call runs its own work (nothing is joined).
//
//   Task<void> move(Task task) { return _turns.run(*task.id, [=] { return store(task); }); }
//
// A call arrives when its task is first awaited. A call whose task is destroyed while it waits leaves
// the queue (or passes on the turn it was just given), so a key never stays taken. UI thread only; the
// queue's state is shared with the running calls, so the owner may go away while one runs.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app/core/async/completer.h"
#include "app/core/async/task.h"

namespace tovra {

class TurnQueue {
 public:
  template <typename T>
  Task<T> run(std::string key, std::function<Task<T>()> start) {
    return _inTurn<T>(_lanes, std::move(key), std::move(start));
  }

 private:
  struct Lane {
    std::deque<std::shared_ptr<Completer<void>>> waiting;
  };
  using Lanes = std::map<std::string, std::shared_ptr<Lane>>;

  // Gives the turn to the next waiting call, or frees the key.
  static void _pass(Lanes& lanes, const std::string& key, Lane& lane) {
    if (!lane.waiting.empty()) {
      std::shared_ptr<Completer<void>> next = lane.waiting.front();
      lane.waiting.pop_front();
      next->complete();
      return;
    }
    lanes.erase(key);
  }

  // Held from the call's first await until it has ended, however it ends.
  class Turn {
   public:
    Turn(std::shared_ptr<Lanes> lanes, std::string key) : _lanes(std::move(lanes)), _key(std::move(key)) {}
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    ~Turn() {
      if (!_lane) {
        _leave();
        return;
      }
      _pass(*_lanes, _key, *_lane);
    }
    // True when the turn is ours at once; else `wait` is the place in the queue.
    bool take(const std::shared_ptr<Completer<void>>& wait) {
      std::shared_ptr<Lane>& slot = (*_lanes)[_key];
      if (!slot) {
        slot = std::make_shared<Lane>();
        _lane = slot;
        return true;
      }
      _queued = slot;
      slot->waiting.push_back(wait);
      _wait = wait;
      return false;
    }
    void given() { _lane = std::move(_queued); }

   private:
    // Destroyed while queued: out of the queue, or on with a turn that was handed over meanwhile.
    void _leave() {
      if (!_queued) return;
      if (_wait->isCompleted()) {
        _pass(*_lanes, _key, *_queued);
        return;
      }
      std::erase(_queued->waiting, _wait);
    }

    std::shared_ptr<Lanes> _lanes;
    std::string _key;
    std::shared_ptr<Lane> _lane;    // set while the turn is ours
    std::shared_ptr<Lane> _queued;  // set while waiting
    std::shared_ptr<Completer<void>> _wait;
  };

  template <typename T>
  static Task<T> _inTurn(std::shared_ptr<Lanes> lanes, std::string key, std::function<Task<T>()> start) {
    Turn turn(lanes, key);
    auto wait = std::make_shared<Completer<void>>();
    if (!turn.take(wait)) {
      co_await wait->future();
      turn.given();
    }
    co_return co_await start();
  }

  std::shared_ptr<Lanes> _lanes = std::make_shared<Lanes>();
};

}  // namespace tovra
