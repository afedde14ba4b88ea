// TaskBlockSection: the reports' task card content: "N planned · M completed", then one chip per task
// in order of start ("task-block-chip-<id>", subtitled "Mon, Jun 15 · 9:00 – 10:00 AM"), or the empty
// text. ReportsTaskBlock wraps it with the loading and failed states of the range's tasks.
//
// Widget names: "task-block-counts", "task-block-empty", "task-block-chip-<id>", "task-block-spinner",
// "task-block-error".
#pragma once

#include <string>
#include <vector>

#include <gtkmm/box.h>

#include "app/models/task.h"
#include "app/platform/state/async_value.h"

namespace tovra {

class TaskBlockSection : public Gtk::Box {
 public:
  TaskBlockSection(const std::vector<models::Task>& tasks, const std::string& emptyText);
  // "Mon, Jun 15 · 9:00 – 10:00 AM" for a task with both ends, else none.
  static std::optional<std::string> subtitleFor(const models::Task& task);
};

// The section for the range's tasks as loaded; a spinner while they load, "Error: …" on failure.
Gtk::Widget* buildReportsTaskBlock(const AsyncValue<std::vector<models::Task>>& tasks);

}  // namespace tovra
