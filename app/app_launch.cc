#include "app/app_launch.h"

#include <exception>
#include <utility>

#include <gtkmm/object.h>

#include "app/core/async/capture_failure.h"
#include "app/core/log/error_text.h"
#include "app/views/root_view.h"

namespace tovra {

Task<std::unique_ptr<AppStartup>> launchApp(AppStartup::Options options, std::function<void(Gtk::Widget*)> present) {
  options.runApp = [present](AppStartup& started) { present(Gtk::make_managed<RootView>(started.container())); };
  auto startup = std::make_unique<AppStartup>(std::move(options));
  const std::exception_ptr failure = co_await captureFailure(startup->run());
  if (failure) present(makeStartupFailureView(errorText(failure)));
  co_return startup;
}

}  // namespace tovra
