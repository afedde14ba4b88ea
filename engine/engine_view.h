// The widget that hosts the app library: a GtkBin that paints its background colour until the app's
// root widget covers it, starts the app library when realised, and emits "first-frame" once the app
// says its first screen is built.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "engine/binary_messenger.h"
#include "engine/engine_host.h"
#include "engine/engine_project.h"
#include "engine/plugin_registry.h"

G_BEGIN_DECLS
#define ENGINE_TYPE_VIEW (engine_view_get_type())
G_DECLARE_FINAL_TYPE(EngineView, engine_view, ENGINE, VIEW, GtkBin)
G_END_DECLS

// The view keeps a copy of the project.
EngineView* engine_view_new(const tovra::EngineProject& project);
void engine_view_set_background_color(EngineView* view, const GdkRGBA* color);
std::shared_ptr<tovra::BinaryMessenger> engine_view_get_messenger(EngineView* view);
tovra::PluginRegistry* engine_view_get_registry(EngineView* view);
tovra::EngineHost* engine_view_get_host(EngineView* view);

// Asks the app to finish its work before the program quits: its shutdown handler gets `done`, or, when
// it set none (or is not started yet), `done` runs at once. `done` runs at most once.
void engine_view_request_shutdown(EngineView* view, std::function<void()> done);
