// Running an agent's own command-line tool in the user's login shell, where the agents' installers put
// them on PATH. The script is fixed text of ours; anything else reaches it only as a positional
// parameter ($1, $2, ...), never inside the script, so no value can become shell syntax.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/core/async/task.h"

namespace tovra {

struct CommandOutput {
  int exitCode = 0;  // -1 when a signal ended the process
  std::string standardOutput;
  std::string standardError;
};

// Runs `script` with `arguments` as its positional parameters and gives what it printed.
using CommandRunner = std::function<Task<CommandOutput>(std::string script, std::vector<std::string> arguments)>;

// $SHELL (or /bin/sh when unset) -lc script sh arguments..., in the app's environment and working
// directory, standard input from /dev/null. Throws when the shell cannot be started.
Task<CommandOutput> runInLoginShell(std::string script, std::vector<std::string> arguments);

}  // namespace tovra
