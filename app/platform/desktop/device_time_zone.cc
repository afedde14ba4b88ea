#include "app/platform/desktop/device_time_zone.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

namespace tovra {
namespace {

// "Area/Location" style names only: letters, digits and "/_-+". Anything else (a POSIX rule such as
// "CET-1CEST,M3.5.0", an empty text, a path climbing out) is not a zone name.
bool looksLikeZoneName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos) return false;
  // "EST5EDT" or "UTC0" may be POSIX rules rather than zone names; without an area we cannot tell.
  if (name.find('/') == std::string_view::npos && name.find_first_of("0123456789") != std::string_view::npos)
    return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                    c == '_' || c == '-' || c == '+';
    if (!ok) return false;
  }
  return true;
}

// "/usr/share/zoneinfo/Europe/Berlin" -> "Europe/Berlin"; also the "posix/" and "right/" variants.
std::optional<std::string> zoneFromPath(std::string_view path) {
  constexpr std::string_view kMarker = "zoneinfo/";
  const std::size_t at = path.rfind(kMarker);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view name = path.substr(at + kMarker.size());
  for (std::string_view prefix : {"posix/", "right/"})
    if (name.starts_with(prefix)) name.remove_prefix(prefix.size());
  if (!looksLikeZoneName(name)) return std::nullopt;
  return std::string(name);
}

std::optional<std::string> zoneFromEnvironment() {
  const char* tz = std::getenv("TZ");
  if (tz == nullptr) return std::nullopt;
  std::string_view value = tz;
  if (value.starts_with(':')) value.remove_prefix(1);
  if (value.starts_with('/')) return zoneFromPath(value);
  if (looksLikeZoneName(value)) return std::string(value);
  return std::nullopt;
}

std::optional<std::string> zoneFromLocaltimeLink(const std::filesystem::path& etcDir) {
  std::error_code error;
  const std::filesystem::path target = std::filesystem::read_symlink(etcDir / "localtime", error);
  if (error) return std::nullopt;
  return zoneFromPath(target.string());
}

std::optional<std::string> zoneFromTimezoneFile(const std::filesystem::path& etcDir) {
  std::ifstream in(etcDir / "timezone");
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  const std::size_t first = line.find_first_not_of(" \t\r");
  const std::size_t last = line.find_last_not_of(" \t\r");
  if (first == std::string::npos) return std::nullopt;
  line = line.substr(first, last - first + 1);
  if (!looksLikeZoneName(line)) return std::nullopt;
  return line;
}

}  // namespace

std::string deviceTimeZoneName(const std::filesystem::path& etcDir) {
  if (auto zone = zoneFromEnvironment()) return *zone;
  if (auto zone = zoneFromLocaltimeLink(etcDir)) return *zone;
  if (auto zone = zoneFromTimezoneFile(etcDir)) return *zone;
  return "UTC";
}

}  // namespace tovra
