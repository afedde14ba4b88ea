#include "runner/accessibility_thread.h"

#include <glib.h>

#include <thread>

struct AccessibilityThread::State {
  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
};

AccessibilityThread& AccessibilityThread::instance() {
  static AccessibilityThread* thread = new AccessibilityThread();  // never destroyed: see the header
  return *thread;
}

AccessibilityThread::AccessibilityThread() : _state(new State) {
  std::thread([state = _state] {
    g_main_context_push_thread_default(state->context);
    g_main_loop_run(state->loop);
  }).detach();
}

void AccessibilityThread::post(std::function<void()> job) {
  g_main_context_invoke_full(
      _state->context, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(job)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}
