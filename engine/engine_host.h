// What the app library receives at its entry point: the messenger for channels, a place for its root
// widget, the first-frame signal, and a say in quitting.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "engine/binary_messenger.h"

typedef struct _EngineView EngineView;

namespace tovra {

class EngineHost {
 public:
  explicit EngineHost(EngineView* view) : _view(view) {}
  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  std::shared_ptr<BinaryMessenger> messenger() const;
  // Replaces the view's content with `widget` (the view takes a reference).
  void set_root_widget(GtkWidget* widget);
  // Call once the first screen is built; the view then emits "first-frame", once, from an idle callback.
  void first_frame_ready();
  GtkWidget* view() const;

  // Called when the program is asked to quit (its window closed, "quitApp", a termination signal). The
  // app finishes its work and then calls `done` on the UI thread; the program quits after that. Without
  // a handler it quits at once.
  using ShutdownHandler = std::function<void(std::function<void()> done)>;
  void set_shutdown_handler(ShutdownHandler handler) { _shutdownHandler = std::move(handler); }
  const ShutdownHandler& shutdown_handler() const { return _shutdownHandler; }

 private:
  EngineView* _view;
  ShutdownHandler _shutdownHandler;
};

}  // namespace tovra

// The C entry point every app library exports. `argv` holds the arguments after the program name; it
// lives only for the duration of the call. `host` lives as long as the view.
extern "C" {
typedef void (*TovraAppMainFunc)(tovra::EngineHost* host, int argc, const char* const* argv);
}
