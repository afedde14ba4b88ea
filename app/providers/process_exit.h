// How the process ends when the runner cannot end it (its "quitApp" failed). The entry installs the
// app's orderly shutdown followed by exit code 0, so a failed channel loses no more than a closed
// window would. Process-wide because the entry, not the provider graph, owns the shutdown; until one is
// installed (tests) the process exits with 0 at once.
#pragma once

#include <functional>

namespace tovra {

class ProcessExit {
 public:
  ProcessExit() = delete;

  // nullptr restores the immediate exit.
  static void install(std::function<void()> orderlyExit);
  static void exit();
};

}  // namespace tovra
