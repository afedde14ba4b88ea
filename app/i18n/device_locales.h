// The device's preferred languages, and which interface locale they ask for.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/i18n/app_locale.h"

namespace tovra {

struct DeviceLocale {
  std::string language;
  std::string script;
  std::string region;

  // Language, script and region joined by "-" ("fr-CA").
  std::string tag() const;
  bool operator==(const DeviceLocale&) const = default;
};

// Reads a POSIX locale name ("fr_CA.UTF-8@euro" -> fr, CA): the encoding and "@modifier" are dropped.
// "C", "POSIX" and empty names are no preference.
std::optional<DeviceLocale> parsePosixLocale(std::string_view name);

// The device's preferred locales, most preferred first: each entry of LANGUAGE (a colon-separated
// list), then LC_ALL, LC_MESSAGES and LANG. `getenv` is replaceable for tests.
std::vector<DeviceLocale> readDeviceLocales(const std::function<const char*(const char*)>& getenv);
std::vector<DeviceLocale> readDeviceLocales();

// The first supported language in the list; English when English comes first, and when none is supported.
AppLocale resolveDeviceLocales(const std::vector<DeviceLocale>& locales);

}  // namespace tovra
