#include "app/core/async/main_loop.h"

#include <glib.h>

#include <utility>

namespace tovra {
namespace {
std::atomic<int> gInFlight{0};

gboolean runPosted(gpointer data) {
  auto* fn = static_cast<std::function<void()>*>(data);
  (*fn)();
  return G_SOURCE_REMOVE;
}
void deletePosted(gpointer data) { delete static_cast<std::function<void()>*>(data); }
}  // namespace

void postToMain(std::function<void()> fn) {
  auto* boxed = new std::function<void()>(std::move(fn));
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, runPosted, boxed, deletePosted);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
  g_main_context_wakeup(g_main_context_default());
}

PendingWork::PendingWork() noexcept : _held(true) { gInFlight.fetch_add(1); }
PendingWork::~PendingWork() { release(); }
PendingWork::PendingWork(PendingWork&& other) noexcept : _held(std::exchange(other._held, false)) {}
PendingWork& PendingWork::operator=(PendingWork&& other) noexcept {
  if (this != &other) {
    release();
    _held = std::exchange(other._held, false);
  }
  return *this;
}
void PendingWork::release() noexcept {
  if (std::exchange(_held, false)) gInFlight.fetch_sub(1);
}
int PendingWork::inFlight() noexcept { return gInFlight.load(); }

}  // namespace tovra
