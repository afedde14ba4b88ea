// What the category and project rule engines share: a rule's priority, the matching of its criteria
// against a window, and the rule list both engines walk.
//
// A criterion (application name, URL domain, window-title pattern) counts only when it is a non-empty
// text. A rule matches a window when every criterion it has holds:
//   - application name: equal to the window's, ignoring case;
//   - URL domain: the window has a domain (extractUrlDomain) equal to it, ignoring case; subdomains
//     do not match;
//   - title pattern: found anywhere in the title, ignoring case; a pattern that does not compile
//     never matches.
// A rule without any criterion never matches.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/regex/regex.h"

namespace tovra {

// The window as the rules see it: name and domain lower-cased once per classification.
struct RuleWindow {
  RuleWindow(std::string_view appName, std::string_view title, std::optional<std::string_view> url);

  std::string lowerAppName;
  std::optional<std::string> lowerDomain;
  std::string title;
};

// 4 for an application name, plus 2 for a URL domain, plus 1 for a title pattern: a more specific rule
// comes first, and an application outweighs a domain and a pattern together.
int rulePriority(const std::optional<std::string>& appName, const std::optional<std::string>& urlDomain,
                 const std::optional<std::string>& windowTitleRegex);

template <class Rule>
int rulePriority(const Rule& rule) {
  return rulePriority(rule.appName, rule.urlDomain, rule.windowTitleRegex);
}

// One rule's criteria, prepared for repeated matching: names lower-cased, the pattern compiled once.
class RuleCriteria {
 public:
  RuleCriteria(const std::optional<std::string>& appName, const std::optional<std::string>& urlDomain,
               const std::optional<std::string>& windowTitleRegex);

  int priority() const noexcept { return _priority; }
  bool matches(const RuleWindow& window) const;
  // Only a URL domain, and that domain equals `lowerDomain`.
  bool isDomainOnlyMatch(std::string_view lowerDomain) const;

 private:
  std::optional<std::string> _lowerAppName;
  std::optional<std::string> _lowerDomain;
  std::optional<Regex> _titlePattern;
  int _priority = 0;
};

// Rules in store order, each with the record it assigns, plus their order by priority (highest first;
// equal priorities keep store order). Rules without a target are left out: the store cannot read one.
template <class Target>
class RuleList {
 public:
  template <class Rule, class TargetOf>
  RuleList(const std::vector<Rule>& rules, TargetOf targetOf) {
    _entries.reserve(rules.size());
    for (const Rule& rule : rules) {
      std::shared_ptr<const Target> target = targetOf(rule);
      if (!target) continue;
      _entries.push_back(Entry{RuleCriteria(rule.appName, rule.urlDomain, rule.windowTitleRegex), std::move(target)});
    }
    _byPriority.resize(_entries.size());
    std::iota(_byPriority.begin(), _byPriority.end(), std::size_t{0});
    std::stable_sort(_byPriority.begin(), _byPriority.end(), [this](std::size_t a, std::size_t b) {
      return _entries[a].criteria.priority() > _entries[b].criteria.priority();
    });
  }

  // The target of the matching rule of highest priority.
  std::shared_ptr<const Target> firstByPriority(const RuleWindow& window) const {
    for (std::size_t index : _byPriority) {
      if (_entries[index].criteria.matches(window)) return _entries[index].target;
    }
    return nullptr;
  }

  bool anyMatches(const RuleWindow& window) const {
    return std::any_of(_entries.begin(), _entries.end(),
                       [&window](const Entry& entry) { return entry.criteria.matches(window); });
  }

  // The target of the first rule in store order that has only a URL domain, equal to `lowerDomain`.
  std::shared_ptr<const Target> firstDomainOnly(std::string_view lowerDomain) const {
    for (const Entry& entry : _entries) {
      if (entry.criteria.isDomainOnlyMatch(lowerDomain)) return entry.target;
    }
    return nullptr;
  }

 private:
  struct Entry {
    RuleCriteria criteria;
    std::shared_ptr<const Target> target;
  };
  std::vector<Entry> _entries;
  std::vector<std::size_t> _byPriority;
};

}  // namespace tovra
