#include "app/services/onboarding/onboarding_rule_seeder.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <set>

#include "app/core/async/capture_failure.h"
#include "app/core/ids/uuid.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/log_failure.h"
#include "app/core/time/date_time.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/sessions/lower_case.h"
#include "app/store/app_repository.h"
#include "app/store/offline/read_policy.h"

namespace tovra {
namespace {

using models::Category;
using models::TrackingRule;

constexpr const char* kTag = OnboardingRuleSeeder::kTag;

StarterRule app(const char* name, const char* category) { return {name, std::nullopt, category}; }
StarterRule site(const char* domain, const char* category) { return {std::nullopt, domain, category}; }
StarterRule titled(const char* pattern, const char* category) { return {std::nullopt, std::nullopt, category, pattern}; }

// The issue tracker's sites are "<customer>.atlassian.net", which no domain rule matches. Its pages are
// titled "... - Jira"; the stored session title carries the host in front ("acme.atlassian.net | ...").
constexpr const char* kIssueTrackerTitles = R"(\batlassian\.net\b|\s-\sJira(\s\w+)*$)";

// Domains as the domain extraction produces them: lower case, no scheme, no "www.".
const std::map<std::string, std::vector<StarterRule>, std::less<>>& startersByRole() {
  static const std::map<std::string, std::vector<StarterRule>, std::less<>> roles = {
      {"developer",
       {app("Xcode", "Coding"), app("Visual Studio Code", "Coding"), app("Android Studio", "Coding"),
        app("IntelliJ IDEA", "Coding"), app("Terminal", "Coding"), app("iTerm2", "Coding"),
        site("github.com", "Coding"), site("stackoverflow.com", "Coding")}},
      {"designer",
       {app("Figma", "Design"), app("Adobe Photoshop", "Design"), app("Adobe Illustrator", "Design"),
        app("Sketch", "Design"), app("Canva", "Design"), site("figma.com", "Design"), site("dribbble.com", "Design"),
        site("behance.net", "Design")}},
      {"product_manager",
       {app("Jira", "Planning"), app("Linear", "Planning"), app("Slack", "Communication"), app("Notion", "Learning"),
        app("Asana", "Planning"), site("linear.app", "Planning"), titled(kIssueTrackerTitles, "Planning"),
        site("notion.so", "Learning")}},
      {"writer",
       {app("Notion", "Writing"), app("Microsoft Word", "Writing"), app("Google Docs", "Writing"),
        app("Pages", "Writing"), site("notion.so", "Writing"), site("docs.google.com", "Writing"),
        site("medium.com", "Writing")}},
      {"other",
       {app("Slack", "Communication"), app("Microsoft Teams", "Communication"), app("Zoom", "Meetings"),
        site("mail.google.com", "Communication"), site("notion.so", "Learning")}},
  };
  return roles;
}

bool isPresent(const std::optional<std::string>& text) { return text && !text->empty(); }

bool isMiscellaneous(const Category& category) {
  return category.id == Category::kMiscellaneousId || lowerCase(category.displayName) == "miscellaneous";
}

bool hasSyncedCategories(const std::vector<Category>& categories) {
  return std::any_of(categories.begin(), categories.end(), [](const Category& c) { return !isMiscellaneous(c); });
}

std::optional<Category> findByName(const std::vector<Category>& categories, std::string_view name) {
  const std::string wanted = lowerCase(name);
  for (const Category& category : categories)
    if (lowerCase(category.displayName) == wanted) return category;
  return std::nullopt;
}

// The local categories when they hold more than Miscellaneous; else those the backend has, if it can
// be reached.
Task<std::vector<Category>> loadCategories(AppRepository& repository) {
  std::vector<Category> local = co_await repository.get<Category>(ReadPolicy::localOnly);
  if (hasSyncedCategories(local)) co_return local;
  Captured<std::vector<Category>> remote = co_await captureFailure(repository.get<Category>(ReadPolicy::awaitRemote));
  if (!remote.failure) co_return std::move(*remote.value);
  logFailure(kTag, "Could not fetch categories for seeding", remote.failure);
  co_return local;
}

}  // namespace

const std::vector<StarterRule>& OnboardingRuleSeeder::startersFor(std::string_view role) {
  const auto& roles = startersByRole();
  auto found = roles.find(role);
  return found != roles.end() ? found->second : roles.at("other");
}

Task<void> OnboardingRuleSeeder::seed(AppRepository& repository, std::string userId, std::string role) {
  std::vector<Category> categories = co_await loadCategories(repository);
  for (const StarterRule& starter : startersFor(role)) {
    std::optional<Category> category = findByName(categories, starter.categoryName);
    if (!category) {
      const std::string criterion =
          starter.appName.value_or(starter.urlDomain.value_or(starter.windowTitleRegex.value_or("")));
      AppLogger::debug(kTag, "Skipping seed rule for " + criterion + ": category \"" + starter.categoryName +
                                 "\" not available yet.");
      continue;
    }
    TrackingRule rule{.id = Uuid::v4(),
                      .userId = userId,
                      .appName = starter.appName,
                      .urlDomain = starter.urlDomain,
                      .windowTitleRegex = starter.windowTitleRegex,
                      .category = std::make_shared<const Category>(*category),
                      .categoryId = category->id};
    co_await repository.upsert(std::move(rule));
  }
}

OnboardingRuleSeeder::RepairPlan OnboardingRuleSeeder::planRepair(const std::vector<TrackingRule>& rules,
                                                                 const std::vector<Category>& categories) {
  RepairPlan plan;
  for (const TrackingRule& rule : rules) {
    if (!rule.category || !isMiscellaneous(*rule.category)) continue;
    if (isPresent(rule.windowTitleRegex)) continue;
    const bool byApp = isPresent(rule.appName);
    if (byApp == isPresent(rule.urlDomain)) continue;  // neither or both: not a starter rule

    const std::string value = lowerCase(byApp ? *rule.appName : *rule.urlDomain);
    std::set<std::string> names;
    for (const auto& [role, starters] : startersByRole()) {
      for (const StarterRule& starter : starters) {
        const std::optional<std::string>& starterValue = byApp ? starter.appName : starter.urlDomain;
        if (starterValue && lowerCase(*starterValue) == value) names.insert(lowerCase(starter.categoryName));
      }
    }
    if (names.empty()) continue;
    // Roles that disagree on the category (Notion: Learning or Writing) leave no safe target.
    std::optional<Category> target = names.size() == 1 ? findByName(categories, *names.begin()) : std::nullopt;
    plan.emplace_back(rule, std::move(target));
  }
  return plan;
}

Task<int> OnboardingRuleSeeder::repairMisSeededRulesOnce(AppRepository& repository, PreferencesStore& preferences,
                                                         std::string userId) {
  if (preferences.getBool(kRepairDoneKey).value_or(false)) co_return 0;
  std::vector<Category> categories = co_await repository.get<Category>(ReadPolicy::localOnly);
  if (!hasSyncedCategories(categories)) co_return 0;  // tried again at the next start

  std::vector<TrackingRule> rules = co_await repository.get<TrackingRule>(ReadPolicy::localOnly);
  std::erase_if(rules, [&](const TrackingRule& rule) { return rule.userId != userId; });
  const RepairPlan plan = planRepair(rules, categories);

  for (const auto& [rule, target] : plan) {
    if (!target) {
      co_await repository.remove(rule);
      continue;
    }
    TrackingRule repaired{.id = rule.id,
                          .userId = rule.userId,
                          .appName = rule.appName,
                          .urlDomain = rule.urlDomain,
                          .category = std::make_shared<const Category>(*target),
                          .categoryId = target->id,
                          .createdAt = rule.createdAt,
                          .updatedAt = DateTime::now().toUtc()};
    co_await repository.upsert(std::move(repaired));
  }
  preferences.setBool(kRepairDoneKey, true);
  if (!plan.empty()) AppLogger::info(kTag, "Repaired " + std::to_string(plan.size()) + " mis-seeded starter rules.");
  co_return static_cast<int>(plan.size());
}

}  // namespace tovra
