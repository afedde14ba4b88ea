#include "app/i18n/device_locales.h"

#include <cstdlib>

namespace tovra {

std::string DeviceLocale::tag() const {
  std::string out = language;
  for (const std::string* part : {&script, &region}) {
    if (!part->empty()) out += "-" + *part;
  }
  return out;
}

std::optional<DeviceLocale> parsePosixLocale(std::string_view name) {
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '_' || name[i] == '-') {
      parts.push_back(name.substr(start, i - start));
      start = i + 1;
    }
  }
  DeviceLocale locale{std::string(parts[0]), "", ""};
  size_t next = 1;
  if (next < parts.size() && parts[next].size() == 4) locale.script = parts[next++];
  if (next < parts.size()) locale.region = parts[next++];
  // Anything left over makes a tag that matches no locale, which is what it should do.
  for (; next < parts.size(); ++next) locale.region += "-" + std::string(parts[next]);
  return locale;
}

std::vector<DeviceLocale> readDeviceLocales(const std::function<const char*(const char*)>& getenv) {
  std::vector<DeviceLocale> locales;
  auto add = [&](std::string_view name) {
    if (auto locale = parsePosixLocale(name)) locales.push_back(std::move(*locale));
  };
  if (const char* language = getenv("LANGUAGE")) {
    std::string_view list(language);
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(':', start);
      if (end == std::string_view::npos) end = list.size();
      add(list.substr(start, end - start));
      start = end + 1;
    }
  }
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = getenv(variable)) add(value);
  }
  return locales;
}

std::vector<DeviceLocale> readDeviceLocales() {
  return readDeviceLocales([](const char* name) -> const char* { return std::getenv(name); });
}

AppLocale resolveDeviceLocales(const std::vector<DeviceLocale>& locales) {
  for (const DeviceLocale& device : locales) {
    AppLocale match = matchLanguageTag(device.tag());
    if (match != AppLocale::en) return match;
    // English before any supported language wins; any other language is skipped.
    if (device.language == "en") return AppLocale::en;
  }
  return AppLocale::en;
}

}  // namespace tovra
