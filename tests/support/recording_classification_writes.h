// ClassificationWrites in memory: keeps the stored rules, records every step in order, and lets a test
// fail a step or act when one is reached (leave the screen mid-action).
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/providers/classification_writes.h"

namespace tovra::testing {

class RecordingClassificationWrites final : public ClassificationWrites {
 public:
  std::optional<std::string> userId = "u1";
  std::vector<models::TrackingRule> rules;
  std::vector<models::ProjectAssignmentRule> assignmentRules;
  std::vector<std::string> calls;
  std::vector<models::TrackingRule> writtenRules;
  std::vector<models::UserCategorySetting> writtenSettings;
  std::vector<models::Project> writtenProjects;
  std::vector<models::ProjectAssignmentRule> writtenAssignmentRules;
  std::string failAt;                                     // the step that throws
  std::map<std::string, std::function<void()>> onStep;    // runs when the step is reached

  std::optional<std::string> currentUserId() override { return userId; }
  Task<std::vector<models::TrackingRule>> trackingRules() override {
    auto copy = rules;
    return answer("read rules", std::move(copy));
  }
  Task<std::vector<models::ProjectAssignmentRule>> projectRules() override {
    auto copy = assignmentRules;
    return answer("read project rules", std::move(copy));
  }
  Task<void> upsert(models::TrackingRule r) override {
    writtenRules.push_back(r);
    auto same = std::find_if(rules.begin(), rules.end(), [&](const auto& x) { return x.id == r.id; });
    if (same != rules.end()) *same = r; else rules.push_back(r);
    return step("upsert rule " + r.id.value_or(""));
  }
  Task<void> remove(models::TrackingRule r) override {
    std::erase_if(rules, [&](const auto& x) { return x.id == r.id; });
    return step("delete rule " + r.id.value_or(""));
  }
  Task<void> upsert(models::UserCategorySetting s) override {
    writtenSettings.push_back(s);
    return step("upsert setting " + s.id.value_or(""));
  }
  Task<void> remove(models::UserCategorySetting s) override { return step("delete setting " + s.id.value_or("")); }
  Task<void> upsert(models::Project p) override {
    writtenProjects.push_back(p);
    return step("upsert project " + p.id.value_or(""));
  }
  Task<void> remove(models::Project p) override { return step("delete project " + p.id.value_or("")); }
  Task<void> upsert(models::ProjectAssignmentRule r) override {
    writtenAssignmentRules.push_back(r);
    auto same = std::find_if(assignmentRules.begin(), assignmentRules.end(), [&](const auto& x) { return x.id == r.id; });
    if (same != assignmentRules.end()) *same = r; else assignmentRules.push_back(r);
    return step("upsert project rule " + r.id.value_or(""));
  }
  Task<void> remove(models::ProjectAssignmentRule r) override {
    std::erase_if(assignmentRules, [&](const auto& x) { return x.id == r.id; });
    return step("delete project rule " + r.id.value_or(""));
  }
  Task<void> initEngine() override { return step("initEngine"); }
  Task<void> recalculateCategories() override { return step("recalculateCategories"); }
  Task<void> recalculateProjects() override { return step("recalculateProjects"); }
  void triggerRefresh() override { reached("triggerRefresh"); }

 private:
  void reached(const std::string& name) {
    calls.push_back(name);
    if (auto hook = onStep.find(name); hook != onStep.end()) hook->second();
  }
  bool failing(const std::string& name) const { return !failAt.empty() && name.rfind(failAt, 0) == 0; }

  Task<void> step(std::string name) {
    reached(name);
    if (failing(name)) throw std::runtime_error("disk full");
    co_return;
  }
  template <class T>
  Task<T> answer(std::string name, T value) {
    reached(name);
    if (failing(name)) throw std::runtime_error("disk full");
    co_return value;
  }
};

}  // namespace tovra::testing
