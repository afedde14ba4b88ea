// Which stored tasks belong to the person at the keyboard: those of the signed-in user and those made
// without an account. Tasks left on the device by another account are neither shown nor changed.
#pragma once

#include <optional>
#include <string>

#include "app/models/task.h"

namespace tovra {

inline bool isVisibleTo(const models::Task& task, const std::optional<std::string>& signedInUserId) {
  return !task.userId || task.userId == signedInUserId;
}

}  // namespace tovra
