// TaskChip: one task as a row — a status icon (green tick when shown as done, else an empty circle),
// the title (struck through when done) with an optional subtitle, and, for a task with scheduled
// copies, a "×N" badge whose tooltip says how many. A focused chip has a 2-pixel ring.
//
// Widget names: the ring "backlog-task-focus-ring-<id>", the badge "backlog-copy-badge-<id>".
#pragma once

#include <optional>
#include <string>

#include <gtkmm/box.h>

#include "app/models/task.h"

namespace tovra {

struct TaskChipInputs {
  models::Task task;
  bool isCompleted = false;
  bool isFocused = false;
  int copyCount = 0;
  std::optional<std::string> subtitle;
};

class TaskChip : public Gtk::Box {
 public:
  explicit TaskChip(const TaskChipInputs& inputs);
};

}  // namespace tovra
