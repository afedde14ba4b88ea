#include "app/services/settings/version_label.h"

#include "app/i18n/locale_settings.h"

namespace tovra {

std::string versionLabel(const AsyncValue<PackageInfo>& info) {
  if (info.hasError()) return t().settings.version_unavailable;
  if (!info.hasValue()) return "";
  const PackageInfo& package = *info.valueOrNull();
  if (package.version.empty()) return t().settings.version_unavailable;
  if (!package.buildNumber.empty())
    return t().settings.version_with_build({.version = package.version, .build = package.buildNumber});
  return t().settings.version({.version = package.version});
}

}  // namespace tovra
