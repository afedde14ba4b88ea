// TaskChip: one task in a row: its status icon (a green check when completed), its title (struck
// through when completed), an optional subtitle below, a badge with the number of copies when there
// are any, and a ring when focused. It has no tap action of its own.
#pragma once

#include <optional>
#include <string>

#include <gtkmm/box.h>

#include "app/models/task.h"

namespace tovra {

struct TaskChipOptions {
  bool isCompleted = false;
  bool isFocused = false;
  int copyCount = 0;
  std::optional<std::string> subtitle;
};

class TaskChip : public Gtk::Box {
 public:
  TaskChip(const models::Task& task, const TaskChipOptions& options);
};

}  // namespace tovra
