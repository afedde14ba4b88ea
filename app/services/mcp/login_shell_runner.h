// Running an agent's own command-line tool in the user's login shell, where the agents' installers put
// them on PATH. The login shell is whatever the user chose (fish among them), so the command line uses
// only syntax every shell reads alike: words, and values single-quoted by the caller.
#pragma once

#include <functional>
#include <string>

#include "app/core/async/task.h"

namespace tovra {

struct CommandOutput {
  int exitCode = 0;  // -1 when a signal ended the process
  std::string standardOutput;
  std::string standardError;
};

// Runs one command line and gives what it printed.
using CommandRunner = std::function<Task<CommandOutput>(std::string commandLine)>;

// $SHELL (or /bin/sh when unset) -lc commandLine, in the app's environment and working directory,
// standard input from /dev/null. Throws when the shell cannot be started.
Task<CommandOutput> runInLoginShell(std::string commandLine);

}  // namespace tovra
