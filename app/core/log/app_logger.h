// AppLogger: the app's one logging facade. A line is "[" + tag + "] " + message.
//
// Lines go to the console (printed in development builds only), and feed crash reporting through sinks
// that the crash reporter installs: info and warning lines become breadcrumbs (without the error text),
// error lines become captured errors with the error and stack trace. Logging never throws and never waits.
// Never log a token, key, password, a URL with its query, or a body of an outside service.
// Process-wide because every layer and thread logs, from the first line of start-up to exit.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tovra {

class AppLogger {
 public:
  enum class Level { debug, info, warning, error };

  static void debug(std::string_view tag, std::string_view message);
  static void info(std::string_view tag, std::string_view message);
  static void warning(std::string_view tag, std::string_view message,
                      std::optional<std::string_view> error = std::nullopt);
  static void error(std::string_view tag, std::string_view message, std::string_view error,
                    std::optional<std::string> stackTrace = std::nullopt);

  static std::string tagged(std::string_view tag, std::string_view message);

  // Where lines go. Each sink is optional; a throwing sink is contained.
  using ConsoleSink = std::function<void(Level, const std::string& line, const std::string* error)>;
  using BreadcrumbSink = std::function<void(const std::string& line)>;
  using ErrorSink =
      std::function<void(const std::string& error, const std::optional<std::string>& stackTrace, const std::string& line)>;
  static void setConsoleSink(ConsoleSink sink);  // nullptr restores the default console
  static void setBreadcrumbSink(BreadcrumbSink sink);
  static void setErrorSink(ErrorSink sink);
};

// The calling thread's stack as text, one frame per line (best effort; may be empty).
std::string currentStackTrace();

}  // namespace tovra
