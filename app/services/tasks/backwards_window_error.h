// Thrown by TaskService, before anything is saved or pushed, for a window whose end lies before its
// start: such a block draws as a sliver, counts negative planned time and outside calendars refuse it.
#pragma once

#include <stdexcept>

namespace tovra {

class BackwardsWindowError : public std::invalid_argument {
 public:
  BackwardsWindowError() : std::invalid_argument("A task cannot end before it starts.") {}
};

}  // namespace tovra
