#include "app/services/categories/rule_criteria.h"

#include "app/services/sessions/lower_case.h"
#include "app/services/sessions/url_domain.h"

namespace tovra {
namespace {

bool present(const std::optional<std::string>& value) { return value && !value->empty(); }

std::optional<std::string> lowerIfPresent(const std::optional<std::string>& value) {
  if (!present(value)) return std::nullopt;
  return lowerCase(*value);
}

}  // namespace

RuleWindow::RuleWindow(std::string_view appName, std::string_view title, std::optional<std::string_view> url)
    : lowerAppName(lowerCase(appName)), lowerDomain(extractUrlDomain(appName, title, url)), title(title) {
  // The domain comes out of extractUrlDomain lower-cased already.
}

int rulePriority(const std::optional<std::string>& appName, const std::optional<std::string>& urlDomain,
                 const std::optional<std::string>& windowTitleRegex) {
  return (present(appName) ? 4 : 0) + (present(urlDomain) ? 2 : 0) + (present(windowTitleRegex) ? 1 : 0);
}

RuleCriteria::RuleCriteria(const std::optional<std::string>& appName, const std::optional<std::string>& urlDomain,
                           const std::optional<std::string>& windowTitleRegex)
    : _lowerAppName(lowerIfPresent(appName)),
      _lowerDomain(lowerIfPresent(urlDomain)),
      _priority(rulePriority(appName, urlDomain, windowTitleRegex)) {
  if (present(windowTitleRegex)) _titlePattern.emplace(*windowTitleRegex, Regex::Case::insensitive);
}

bool RuleCriteria::matches(const RuleWindow& window) const {
  if (_priority == 0) return false;
  if (_lowerAppName && *_lowerAppName != window.lowerAppName) return false;
  if (_lowerDomain && (!window.lowerDomain || *_lowerDomain != *window.lowerDomain)) return false;
  // An invalid pattern reports no match.
  if (_titlePattern && !_titlePattern->hasMatch(window.title)) return false;
  return true;
}

bool RuleCriteria::isDomainOnlyMatch(std::string_view lowerDomain) const {
  return _lowerDomain && !_lowerAppName && !_titlePattern && *_lowerDomain == lowerDomain;
}

}  // namespace tovra
