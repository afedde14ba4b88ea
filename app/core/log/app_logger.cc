#include "app/core/log/app_logger.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tovra {
namespace {

// The default console prints only in development builds, or when TOVRA_LOG=1 asks for it.
bool consolePrints() {
#ifdef NDEBUG
  static const bool prints = [] {
    const char* v = std::getenv("TOVRA_LOG");
    return v && std::string_view(v) == "1";
  }();
  return prints;
#else
  return true;
#endif
}

const char* levelName(AppLogger::Level level) {
  switch (level) {
    case AppLogger::Level::debug: return "DEBUG";
    case AppLogger::Level::info: return "INFO";
    case AppLogger::Level::warning: return "WARNING";
    case AppLogger::Level::error: return "ERROR";
  }
  return "";
}

void defaultConsole(AppLogger::Level level, const std::string& line, const std::string* error) {
  if (!consolePrints()) return;
  if (error)
    std::fprintf(stderr, "%-7s %s\n        %s\n", levelName(level), line.c_str(), error->c_str());
  else
    std::fprintf(stderr, "%-7s %s\n", levelName(level), line.c_str());
}

struct Sinks {
  AppLogger::ConsoleSink console = defaultConsole;
  AppLogger::BreadcrumbSink breadcrumb;
  AppLogger::ErrorSink error;
};

Sinks& sinks() {
  static Sinks s;
  return s;
}

template <typename F, typename... Args>
void callContained(const F& sink, Args&&... args) noexcept {
  if (!sink) return;
  try {
    sink(std::forward<Args>(args)...);
  } catch (...) {
    // Logging never throws to its caller.
  }
}

}  // namespace

std::string AppLogger::tagged(std::string_view tag, std::string_view message) {
  std::string line;
  line.reserve(tag.size() + message.size() + 3);
  line.append("[").append(tag).append("] ").append(message);
  return line;
}

void AppLogger::debug(std::string_view tag, std::string_view message) {
  callContained(sinks().console, Level::debug, tagged(tag, message), nullptr);
}

void AppLogger::info(std::string_view tag, std::string_view message) {
  const std::string line = tagged(tag, message);
  callContained(sinks().console, Level::info, line, nullptr);
  callContained(sinks().breadcrumb, line);
}

void AppLogger::warning(std::string_view tag, std::string_view message, std::optional<std::string_view> error) {
  const std::string line = tagged(tag, message);
  const std::string errorText = error ? std::string(*error) : std::string();
  callContained(sinks().console, Level::warning, line, error ? &errorText : nullptr);
  callContained(sinks().breadcrumb, line);
}

void AppLogger::error(std::string_view tag, std::string_view message, std::string_view error,
                      std::optional<std::string> stackTrace) {
  const std::string line = tagged(tag, message);
  const std::string errorText(error);
  callContained(sinks().console, Level::error, line, &errorText);
  callContained(sinks().error, errorText, stackTrace, line);
}

void AppLogger::setConsoleSink(ConsoleSink sink) { sinks().console = sink ? std::move(sink) : defaultConsole; }
void AppLogger::setBreadcrumbSink(BreadcrumbSink sink) { sinks().breadcrumb = std::move(sink); }
void AppLogger::setErrorSink(ErrorSink sink) { sinks().error = std::move(sink); }

std::string currentStackTrace() {
  void* frames[48];
  int count = backtrace(frames, 48);
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
  std::string out;
  if (!symbols) return out;
  for (int i = 1; i < count; ++i) out.append("#").append(std::to_string(i - 1)).append(" ").append(symbols.get()[i]).append("\n");
  return out;
}

}  // namespace tovra
