// Work that must wait until a widget is on screen and the loop is free (a tour measures its anchors).
#pragma once

#include <sigc++/connection.h>
#include <sigc++/functors/slot.h>

namespace Gtk {
class Widget;
}

namespace tovra {

// Runs `run` once, at the first idle moment after `widget` first draws. Disconnect the returned connection
// when the owner goes; a lambda `run` must itself check that its owner still lives when it fires
// (a sigc::mem_fun of a trackable owner is dropped with it).
sigc::connection whenFirstDrawnAndIdle(Gtk::Widget& widget, sigc::slot<void()> run);

}  // namespace tovra
