// The C++ widget layer needs its type wrappers registered once per process before any view is built.
// GTK itself is initialised by the runner (or a test's main); this only adds the C++ side. ThemeStyle,
// the first view object the root makes, calls it too.
#pragma once

namespace tovra {

// Safe to call more than once.
void initGtkmm();

}  // namespace tovra
