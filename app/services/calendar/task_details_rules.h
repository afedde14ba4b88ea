// What the calendar's task details panel shows and offers for one task: planned length, tracked time
// and metrics of the task's window, the choices of its drop-downs, and the rules of the title field and
// the schedule editor. No widgets here; the panel renders these.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/models/task.h"
#include "app/services/sessions/category_map.h"

namespace tovra::task_details {

bool hasWindow(const models::Task& task);

// With a window its whole seconds, else the estimate in seconds, else 0.
std::int64_t plannedSeconds(const models::Task& task);
// Whether the planned length can be chosen: a scheduled task with a window, or a backlog task with
// neither start nor end. Otherwise it is shown as text only.
bool plannedEditable(const models::Task& task);
// The planned minutes (halves away from zero) together with the fixed lengths, ascending, each once.
std::vector<std::int64_t> plannedChoices(std::int64_t plannedSeconds);
std::int64_t plannedMinutes(std::int64_t plannedSeconds);

// The current status, backlog, completed, and scheduled when the task has a window; each once.
std::vector<models::TaskStatus> statusChoices(models::TaskStatus current, bool hasSchedule);

// The task's category, or the one of the same id in `byId` when it holds that id.
std::shared_ptr<const models::Category> shownCategory(const models::Task& task, const CategoryMap* byId);
// None first, then `categories` in order, then the shown category when none of them has its id.
std::vector<std::shared_ptr<const models::Category>> categoryChoices(const std::vector<models::Category>& categories,
                                                                     const std::shared_ptr<const models::Category>& shown);

// What submitting the title field does.
struct TitleSubmit {
  enum class Action { restore, nothing, rename } action;
  std::string title;  // restore: the stored title; rename: the trimmed text
};
TitleSubmit submitTitle(const std::string& text, const std::string& storedTitle);
// Whether a new build replaces the field's text: only for another task than the one shown before.
bool replacesFieldText(const std::optional<std::string>& shownBefore, const models::Task& task);

// The editor's window: the date at the two chosen times; an end not after the start is start + 15 min.
std::pair<DateTime, DateTime> editedWindow(int year, int month, int day, int startHour, int startMinute, int endHour,
                                           int endMinute);

// Tracked time, focus score (rounded) and switches of the sessions touching the task's window.
struct Figures {
  std::int64_t trackedSeconds = 0;
  std::int64_t focusScore = 0;
  std::int64_t switches = 0;
};
Figures figures(const models::Task& task, const std::vector<models::AppSession>& sessions, const CategoryMap* byId,
                const DateTime& now);

}  // namespace tovra::task_details
