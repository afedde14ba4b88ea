// The device's time-zone name in IANA form ("Europe/Berlin"), as the backend stores it with the user's
// preferences.
#pragma once

#include <filesystem>
#include <string>

namespace tovra {

// Follows what the C library uses for local time: TZ when it names a zone ("Europe/Berlin",
// ":Europe/Berlin" or a path into a zoneinfo directory), else the zone /etc/localtime links to, else
// the name in /etc/timezone, else "UTC". `etcDir` stands in for /etc in tests. Never throws.
std::string deviceTimeZoneName(const std::filesystem::path& etcDir = "/etc");

}  // namespace tovra
