// Where a call was made, for assertions that name their caller. g++ has std::source_location; clang 14
// over libstdc++ 12 does not (the header needs __builtin_source_location, which clang gained later), so
// there the same facts come from the older builtins, evaluated at the call site as default arguments.
#pragma once

#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>

namespace tovra {
using SourceLocation = std::source_location;
}  // namespace tovra

#else
#include <cstdint>

namespace tovra {

class SourceLocation {
 public:
  static constexpr SourceLocation current(const char* file = __builtin_FILE(), std::uint_least32_t line = __builtin_LINE(),
                                          const char* function = __builtin_FUNCTION()) noexcept {
    SourceLocation where;
    where.file_ = file;
    where.line_ = line;
    where.function_ = function;
    return where;
  }

  constexpr SourceLocation() noexcept = default;

  constexpr const char* file_name() const noexcept { return file_; }
  constexpr std::uint_least32_t line() const noexcept { return line_; }
  constexpr const char* function_name() const noexcept { return function_; }

 private:
  const char* file_ = "";
  std::uint_least32_t line_ = 0;
  const char* function_ = "";
};

}  // namespace tovra

#endif
