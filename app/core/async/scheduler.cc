#include "app/core/async/scheduler.h"

#include <glib.h>

#include <memory>
#include <unordered_map>
#include <utility>

namespace tovra {
namespace {

Scheduler*& currentSlot() {
  static Scheduler* slot = nullptr;
  return slot;
}

// Never destroyed, nor the map below: process-wide objects (the repository's upload queue) still cancel
// their timers when they are destroyed at exit.
GLibScheduler& glibScheduler() {
  static auto* scheduler = new GLibScheduler();
  return *scheduler;
}

struct GLibTimer {
  std::function<void()> fn;
  Scheduler::TimerId id;
};

// Live GLib timers by our id, so cancel() can find the source. UI thread only.
std::unordered_map<Scheduler::TimerId, guint>& glibSources() {
  static auto* sources = new std::unordered_map<Scheduler::TimerId, guint>();
  return *sources;
}

gboolean fireGLibTimer(gpointer data) {
  auto* timer = static_cast<GLibTimer*>(data);
  glibSources().erase(timer->id);
  auto fn = std::move(timer->fn);
  fn();
  return G_SOURCE_REMOVE;
}

void deleteGLibTimer(gpointer data) { delete static_cast<GLibTimer*>(data); }

}  // namespace

Scheduler& Scheduler::current() {
  Scheduler* s = currentSlot();
  return s ? *s : glibScheduler();
}

void Scheduler::setCurrent(Scheduler* scheduler) {
  currentSlot() = scheduler == &glibScheduler() ? nullptr : scheduler;
}

std::int64_t GLibScheduler::nowMicros() const { return g_get_real_time(); }

Scheduler::TimerId GLibScheduler::schedule(Duration delay, std::function<void()> fn) {
  static TimerId nextId = 1;
  TimerId id = nextId++;
  auto ms = std::max<std::int64_t>(0, (delay.count() + 999) / 1000);
  GSource* source = g_timeout_source_new(static_cast<guint>(ms));
  g_source_set_callback(source, fireGLibTimer, new GLibTimer{std::move(fn), id}, deleteGLibTimer);
  guint sourceId = g_source_attach(source, g_main_context_default());
  g_source_unref(source);
  glibSources()[id] = sourceId;
  return id;
}

void GLibScheduler::cancel(TimerId id) {
  auto it = glibSources().find(id);
  if (it == glibSources().end()) return;
  GSource* source = g_main_context_find_source_by_id(g_main_context_default(), it->second);
  if (source) g_source_destroy(source);
  glibSources().erase(it);
}

struct PeriodicTimer::State {
  Duration interval;
  std::function<void()> fn;
  Scheduler* scheduler;
  Scheduler::TimerId pending = 0;
};

PeriodicTimer::PeriodicTimer(Duration interval, std::function<void()> fn)
    : _state(std::make_shared<State>(State{interval, std::move(fn), &Scheduler::current()})) {
  _arm(_state);
}

PeriodicTimer::PeriodicTimer(PeriodicTimer&& other) noexcept : _state(std::move(other._state)) {}

PeriodicTimer& PeriodicTimer::operator=(PeriodicTimer&& other) noexcept {
  if (this != &other) {
    stop();
    _state = std::move(other._state);
  }
  return *this;
}

void PeriodicTimer::_arm(const std::shared_ptr<State>& state) {
  std::weak_ptr<State> weak = state;
  state->pending = state->scheduler->schedule(state->interval, [weak] {
    auto s = weak.lock();
    if (!s) return;
    _arm(s);  // re-arm first: the callback may stop the timer
    auto fn = s->fn;
    fn();
  });
}

void PeriodicTimer::stop() {
  if (!_state) return;
  _state->scheduler->cancel(_state->pending);
  _state.reset();
}

}  // namespace tovra
