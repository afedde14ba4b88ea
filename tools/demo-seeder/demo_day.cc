#include "tools/demo-seeder/demo_day.h"

#include <chrono>
#include <memory>

#include "app/core/ids/uuid.h"

namespace tovra::demo {

namespace {

struct CategorySeed {
  int id;
  const char* name;
  const char* color;
  bool focus, work, distraction;
};

// As the development backend seeds them.
constexpr CategorySeed kCategories[] = {
    {1, "Coding", "#10ac84", true, true, false},       {2, "Design", "#5f27cd", true, true, false},
    {3, "Writing", "#2e86de", true, true, false},      {4, "Planning", "#54a0ff", false, true, false},
    {5, "Communication", "#ff9f43", false, true, false}, {6, "Meetings", "#feca57", false, true, false},
    {7, "Learning", "#1dd1a1", true, true, false},     {8, "Entertainment", "#ee5253", false, false, true},
    {9, "Miscellaneous", "#8395a7", false, false, false}, {10, "Do Not Track", "#576574", false, false, false},
};

struct SessionSeed {
  int hour, minute, minutes;  // start and length
  const char* app;
  const char* title;
  int category;
  bool running = false;
};

constexpr SessionSeed kSessions[] = {
    {8, 55, 45, "Code", "dashboard_body.cc — tovra", 1},
    {9, 40, 8, "Firefox", "github.com | Pull requests · tovra", 1},
    {9, 48, 42, "Code", "timeline_painter.cc — tovra", 1},
    {10, 30, 28, "Slack", "#design-review", 5},
    {11, 0, 45, "Zoom", "Weekly planning", 6},
    {11, 45, 18, "Firefox", "youtube.com | Lo-fi beats to focus", 8},
    {12, 3, 12, "Files", "Downloads", 9},
    {13, 0, 70, "Figma", "Dashboard — cards", 2},
    {14, 10, 22, "Firefox", "github.com | Issues · tovra", 1},
    {14, 32, 10, "Spotify", "Daily mix", 8},
    {14, 45, 40, "Obsidian", "Release notes", 3},
    {15, 30, 25, "Notion", "Q3 roadmap", 4},
    {16, 0, 30, "Code", "doughnut_painter.cc — tovra", 1, true},
};

struct TaskSeed {
  int hour, minute, minutes;
  const char* title;
};

constexpr TaskSeed kTasks[] = {
    {9, 0, 90, "Ship the dashboard timeline"},
    {14, 0, 60, "Review pull requests"},
};

// Built-in rules: application, domain, title pattern, category id.
struct DemoRule {
  const char* app;
  const char* domain;
  const char* pattern;
  int category;
};
constexpr DemoRule kBuiltInRules[] = {
    {"Code", nullptr, nullptr, 1},     {nullptr, "github.com", nullptr, 1}, {"Figma", nullptr, nullptr, 2},
    {"Slack", nullptr, nullptr, 5},    {"Zoom", nullptr, nullptr, 6},       {"Obsidian", nullptr, nullptr, 3},
    {"Notion", nullptr, nullptr, 4},   {nullptr, "youtube.com", nullptr, 8}, {"Spotify", nullptr, nullptr, 8},
    {nullptr, nullptr, ".*standup.*", 6},
};

}  // namespace

DemoDay demoDay(const DateTime& day, const std::optional<std::string>& userId) {
  const CivilFields f = day.toLocal().fields();
  auto at = [&](int hour, int minute) { return DateTime::local(f.year, f.month, f.day, hour, minute); };
  const std::string dateKey = std::to_string(f.year) + "-" + std::to_string(f.month) + "-" + std::to_string(f.day);
  auto idOf = [&](const std::string& what) { return Uuid::v5(Uuid::namespaceOid, "tovra-demo/" + dateKey + "/" + what); };

  DemoDay out;
  for (const auto& c : kCategories) {
    out.categories.push_back(models::Category{.id = c.id,
                                              .displayName = c.name,
                                              .colorHex = c.color,
                                              .isFocusCategory = c.focus,
                                              .isWorkCategory = c.work,
                                              .isDistractionCategory = c.distraction});
  }
  int n = 0;
  for (const auto& s : kSessions) {
    const DateTime start = at(s.hour, s.minute);
    models::AppSession session{.id = idOf("session/" + std::to_string(n++)),
                               .userId = userId,
                               .appName = s.app,
                               .windowTitle = std::string(s.title),
                               .category = std::make_shared<const models::Category>(out.categories[s.category - 1]),
                               .startTime = start,
                               .durationSeconds = s.minutes * 60};
    if (!s.running) session.endTime = start + std::chrono::minutes(s.minutes);
    out.sessions.push_back(std::move(session));
  }
  n = 0;
  for (const auto& t : kTasks) {
    const DateTime start = at(t.hour, t.minute);
    out.tasks.push_back(models::Task{.id = idOf("task/" + std::to_string(n++)),
                                     .userId = userId,
                                     .title = t.title,
                                     .status = "scheduled",
                                     .scheduledStart = start,
                                     .scheduledEnd = start + std::chrono::minutes(t.minutes),
                                     .estimatedDurationMinutes = t.minutes});
  }
  n = 0;
  for (const auto& r : kBuiltInRules) {
    auto text = [](const char* value) { return value ? std::optional<std::string>(value) : std::nullopt; };
    const auto& category = out.categories[r.category - 1];
    out.builtInRules.push_back(models::TrackingRule{.id = Uuid::v5(Uuid::namespaceOid, "tovra-demo/rule/" + std::to_string(n++)),
                                                    .appName = text(r.app),
                                                    .urlDomain = text(r.domain),
                                                    .windowTitleRegex = text(r.pattern),
                                                    .category = std::make_shared<const models::Category>(category),
                                                    .categoryId = category.id});
  }
  return out;
}

}  // namespace tovra::demo
