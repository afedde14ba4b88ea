// spawn(task, tag): start a Task<void> without waiting for it.
//
// Called on the UI thread: the task runs there until its first suspension, then continues on the loop.
// An exception that escapes it is logged under `tag` as an error; it never reaches std::terminate.
#pragma once

#include <string>

#include "app/core/async/task.h"

namespace tovra {

void spawn(Task<void> task, std::string tag);

}  // namespace tovra
