#include "app/app_launch.h"

#include <exception>
#include <memory>
#include <utility>

#include <gtk/gtk.h>
#include <gtkmm/object.h>

#include "app/core/async/capture_failure.h"
#include "app/core/log/error_text.h"
#include "app/views/root_view.h"

namespace tovra {

namespace {

// The waiting view while the start waits for an earlier program. Held by a reference of its own, so that
// it is destroyed once the first screen replaces it, whatever its parent did with it on the way out.
class WaitingView {
 public:
  WaitingView() = default;
  WaitingView(const WaitingView&) = delete;
  WaitingView& operator=(const WaitingView&) = delete;
  ~WaitingView() { replaced(); }

  Gtk::Widget* make() {
    Gtk::Widget* view = makeStartupWaitingView();
    replaced();
    _view = GTK_WIDGET(g_object_ref(view->gobj()));
    return view;
  }
  void replaced() {
    if (!_view) return;
    gtk_widget_destroy(_view);
    g_object_unref(std::exchange(_view, nullptr));
  }

 private:
  GtkWidget* _view = nullptr;
};

}  // namespace

Task<std::unique_ptr<AppStartup>> launchApp(AppStartup::Options options, std::function<void(Gtk::Widget*)> present) {
  auto waiting = std::make_shared<WaitingView>();
  auto presentFirst = [present, waiting](Gtk::Widget* screen) {
    present(screen);
    waiting->replaced();
  };
  options.onWaiting = [present, waiting] { present(waiting->make()); };
  options.runApp = [presentFirst](AppStartup& started) { presentFirst(Gtk::make_managed<RootView>(started.container())); };
  auto startup = std::make_unique<AppStartup>(std::move(options));
  const std::exception_ptr failure = co_await captureFailure(startup->run());
  if (failure) presentFirst(makeStartupFailureView(errorText(failure)));
  co_return startup;
}

}  // namespace tovra
