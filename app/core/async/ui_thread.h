// The UI thread: the one thread that iterates GLib's default main context, where services, providers,
// widgets and timers live (see ARCHITECTURE §3). Code that relies on that rule states it:
//
//   Task<void> TrackingService::start() {
//     TOVRA_ASSERT_UI_THREAD();
//     ...
//
// In debug builds a call from any other thread aborts with a message naming the function; in release
// builds (NDEBUG) the assertion is compiled out.
#pragma once

#include "app/core/async/source_location.h"

namespace tovra {

// Whether the calling thread is the UI thread. The thread that owns the default main context (it is
// inside an iteration, or the application holds it for the loop's whole life) is the UI thread, and is
// remembered as such. While nobody owns it — tests and start-up drive the loop one step at a time, and
// between steps no thread holds it — the remembered thread is the UI thread; before any thread was
// remembered, the first one to ask becomes it. The context is never acquired here, so asking never
// keeps another thread from iterating it.
bool onUiThread();

namespace detail {
// Aborts, naming `where`'s function, unless called on the UI thread.
void assertOnUiThread(SourceLocation where);
}  // namespace detail

}  // namespace tovra

#ifdef NDEBUG
#define TOVRA_ASSERT_UI_THREAD() ((void)0)
#else
#define TOVRA_ASSERT_UI_THREAD() ::tovra::detail::assertOnUiThread(::tovra::SourceLocation::current())
#endif
