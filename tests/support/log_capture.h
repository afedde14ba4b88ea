// Every console line while alive ("[tag] message | error").
#pragma once

#include <string>
#include <vector>

#include "app/core/log/app_logger.h"

namespace tovra::testing {

struct LogCapture {
  LogCapture() {
    AppLogger::setConsoleSink([this](AppLogger::Level, const std::string& line, const std::string* error) {
      lines.push_back(line + (error ? " | " + *error : std::string()));
    });
  }
  ~LogCapture() { AppLogger::setConsoleSink(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The lines holding `text`.
  std::vector<std::string> matching(const std::string& text) const {
    std::vector<std::string> out;
    for (const auto& line : lines)
      if (line.find(text) != std::string::npos) out.push_back(line);
    return out;
  }
  bool has(const std::string& text) const { return !matching(text).empty(); }

  std::vector<std::string> lines;
};

}  // namespace tovra::testing
