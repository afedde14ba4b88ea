#include "tests/support/test_env.h"

#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace tovra::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tovra-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  _path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(_path, ignored);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : _name(std::move(name)) {
  if (const char* old = std::getenv(_name.c_str())) _previous = old;
  if (value)
    setenv(_name.c_str(), value->c_str(), 1);
  else
    unsetenv(_name.c_str());
}

ScopedEnv::~ScopedEnv() {
  if (_previous)
    setenv(_name.c_str(), _previous->c_str(), 1);
  else
    unsetenv(_name.c_str());
}

ScopedTimeZone::ScopedTimeZone(const std::string& tz) { _env.emplace("TZ", tz); tzset(); }

ScopedTimeZone::~ScopedTimeZone() {
  _env.reset();
  tzset();
}

}  // namespace tovra::testing
