#include "app/services/calendar/task_details_rules.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/models/task_estimate.h"
#include "app/services/sessions/chart_data_helper.h"

namespace tovra::task_details {

namespace {

constexpr std::int64_t kFixedMinutes[] = {15, 30, 45, 60, 90, 120, 180, 240};
constexpr const char* kBlanks = " \t\r\n\f\v";

}  // namespace

bool hasWindow(const models::Task& task) { return task.scheduledStart && task.scheduledEnd; }

std::int64_t plannedSeconds(const models::Task& task) {
  if (hasWindow(task))
    return std::chrono::duration_cast<std::chrono::seconds>(*task.scheduledEnd - *task.scheduledStart).count();
  return models::boundedEstimate(task.estimatedDurationMinutes).value_or(0) * 60;
}

bool plannedEditable(const models::Task& task) {
  const auto status = task.statusEnum();
  if (status == models::TaskStatus::scheduled) return hasWindow(task);
  return status == models::TaskStatus::backlog && !task.scheduledStart && !task.scheduledEnd;
}

std::int64_t plannedMinutes(std::int64_t seconds) { return static_cast<std::int64_t>(std::round(seconds / 60.0)); }

std::vector<std::int64_t> plannedChoices(std::int64_t seconds) {
  std::vector<std::int64_t> out(std::begin(kFixedMinutes), std::end(kFixedMinutes));
  out.push_back(plannedMinutes(seconds));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<models::TaskStatus> statusChoices(models::TaskStatus current, bool hasSchedule) {
  std::vector<models::TaskStatus> out{current};
  auto add = [&](models::TaskStatus s) {
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  };
  add(models::TaskStatus::backlog);
  add(models::TaskStatus::completed);
  if (hasSchedule) add(models::TaskStatus::scheduled);
  return out;
}

std::shared_ptr<const models::Category> shownCategory(const models::Task& task, const CategoryMap* byId) {
  if (task.category && task.category->id && byId)
    if (const models::Category* found = byId->find(*task.category->id))
      return std::make_shared<const models::Category>(*found);
  return task.category;
}

std::vector<std::shared_ptr<const models::Category>> categoryChoices(const std::vector<models::Category>& categories,
                                                                     const std::shared_ptr<const models::Category>& shown) {
  std::vector<std::shared_ptr<const models::Category>> out{nullptr};
  bool listed = false;
  for (const auto& category : categories) {
    out.push_back(std::make_shared<const models::Category>(category));
    if (shown && category.id == shown->id) listed = true;
  }
  if (shown && !listed) out.push_back(shown);
  return out;
}

TitleSubmit submitTitle(const std::string& text, const std::string& storedTitle) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {TitleSubmit::Action::restore, storedTitle};
  std::string trimmed = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
  if (trimmed == storedTitle) return {TitleSubmit::Action::nothing, {}};
  return {TitleSubmit::Action::rename, std::move(trimmed)};
}

bool replacesFieldText(const std::optional<std::string>& shownBefore, const models::Task& task) {
  return !shownBefore || *shownBefore != task.id.value_or("");
}

std::pair<DateTime, DateTime> editedWindow(int year, int month, int day, int startHour, int startMinute, int endHour,
                                           int endMinute) {
  const DateTime start = DateTime::local(year, month, day, startHour, startMinute);
  DateTime end = DateTime::local(year, month, day, endHour, endMinute);
  if (end.microsecondsSinceEpoch() <= start.microsecondsSinceEpoch()) end = start + std::chrono::minutes(15);
  return {start, end};
}

Figures figures(const models::Task& task, const std::vector<models::AppSession>& sessions, const CategoryMap* byId,
                const DateTime& now) {
  if (!hasWindow(task)) return {};
  const DateTime& start = *task.scheduledStart;
  const DateTime& end = *task.scheduledEnd;
  std::vector<models::AppSession> touching;
  for (const auto& session : sessions) {
    const DateTime sessionEnd = session.endTime.value_or(now);
    if (session.startTime.microsecondsSinceEpoch() < end.microsecondsSinceEpoch() &&
        sessionEnd.microsecondsSinceEpoch() > start.microsecondsSinceEpoch())
      touching.push_back(session);
  }
  Figures out;
  out.trackedSeconds = ChartDataHelper::trackedSecondsForRange(sessions, start, end);
  if (!touching.empty()) {
    const TodayMetrics metrics = ChartDataHelper::calculateTodayMetrics(touching, byId);
    out.focusScore = static_cast<std::int64_t>(std::round(metrics.score));
    out.switches = metrics.switches;
  }
  return out;
}

}  // namespace tovra::task_details
