// Category resolution over 500 rules: the tracker resolves several times per five-second sample and
// once per stored session when rules change. Target: under 20 µs per resolution.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/services/categories/categorization_engine.h"
#include "app/services/sessions/url_domain.h"

namespace {

using tovra::CategorizationEngine;
using tovra::models::Category;
using tovra::models::TrackingRule;

const auto kCategory = std::make_shared<const Category>(Category{.id = 4, .displayName = "Coding"});

TrackingRule rule(std::optional<std::string> app, std::optional<std::string> domain, std::optional<std::string> regex) {
  return TrackingRule{.userId = "u1",
                      .appName = std::move(app),
                      .urlDomain = std::move(domain),
                      .windowTitleRegex = std::move(regex),
                      .category = kCategory};
}

// A mix like a long-lived account: mostly one-click application and website rules, some with title
// patterns.
std::vector<TrackingRule> mixedRules() {
  std::vector<TrackingRule> rules;
  for (int i = 0; i < 200; ++i) rules.push_back(rule("App " + std::to_string(i), std::nullopt, std::nullopt));
  for (int i = 0; i < 200; ++i) {
    rules.push_back(rule(std::nullopt, "site" + std::to_string(i) + ".example.com", std::nullopt));
  }
  for (int i = 0; i < 50; ++i)
    rules.push_back(rule("App " + std::to_string(i), std::nullopt, "ticket-" + std::to_string(i)));
  for (int i = 0; i < 30; ++i) {
    rules.push_back(
        rule(std::nullopt, "site" + std::to_string(i) + ".example.com", "(draft|review) " + std::to_string(i)));
  }
  for (int i = 0; i < 20; ++i)
    rules.push_back(rule(std::nullopt, std::nullopt, "project-" + std::to_string(i) + "\\b"));
  return rules;
}

// Every rule a title pattern: the worst case, every rule's pattern runs for a window none matches.
std::vector<TrackingRule> patternRules() {
  std::vector<TrackingRule> rules;
  for (int i = 0; i < 500; ++i)
    rules.push_back(rule(std::nullopt, std::nullopt, "(pull|merge) request #" + std::to_string(i) + "\\b"));
  return rules;
}

const char* kTitle = "Pull request #4821 \xC2\xB7 tovra/desktop \xE2\x80\x94 Mozilla Firefox";

void BM_ResolveApplicationRule(benchmark::State& state) {
  const CategorizationEngine engine(mixedRules(), {}, Category::builtInMiscellaneous());
  for (auto _ : state) benchmark::DoNotOptimize(engine.resolve("App 150", "main.cc - vim"));
}
BENCHMARK(BM_ResolveApplicationRule);

void BM_ResolveBrowserDomainRule(benchmark::State& state) {
  const CategorizationEngine engine(mixedRules(), {}, Category::builtInMiscellaneous());
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.resolve("Firefox", kTitle, "https://site150.example.com/board/4821"));
  }
}
BENCHMARK(BM_ResolveBrowserDomainRule);

void BM_ResolveNoMatch(benchmark::State& state) {
  const CategorizationEngine engine(mixedRules(), {}, Category::builtInMiscellaneous());
  for (auto _ : state) benchmark::DoNotOptimize(engine.resolve("Firefox", kTitle));
}
BENCHMARK(BM_ResolveNoMatch);

void BM_ResolveNoMatchAllPatterns(benchmark::State& state) {
  const CategorizationEngine engine(patternRules(), {}, Category::builtInMiscellaneous());
  for (auto _ : state) benchmark::DoNotOptimize(engine.resolve("Firefox", kTitle));
}
BENCHMARK(BM_ResolveNoMatchAllPatterns);

// Part of every resolution: a browser title without a host name is searched for one, then for keywords.
void BM_ExtractUrlDomainFromTitle(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tovra::extractUrlDomain("Firefox", kTitle));
}
BENCHMARK(BM_ExtractUrlDomainFromTitle);

// Built anew on every rule change.
void BM_BuildEngine(benchmark::State& state) {
  const auto rules = mixedRules();
  for (auto _ : state) {
    CategorizationEngine engine(rules, {}, Category::builtInMiscellaneous());
    benchmark::DoNotOptimize(&engine);
  }
}
BENCHMARK(BM_BuildEngine);

}  // namespace
