// Editing a small settings file of another program in place of the user: read, change, write back so
// that the file is never seen half-written and a failed write leaves the old file as it was (a
// temporary file beside it, flushed to disk, then renamed over it, with the old file's permissions).
// Edits of one file run one at a time, so two edits never lose each other's change.
// A file that is a symbolic link is edited where the link leads, and the link stays.
// The per-file locks are process-wide because they belong to the file, which every editor shares.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/core/async/task.h"

namespace tovra {

// `change` gets the file's text (none when the file does not exist) and gives the new text, or none to
// leave the file alone. It runs off the UI thread and must touch no app state. Whatever it throws, and
// every read or write failure, reaches the caller; the file is unchanged then.
using ConfigChange = std::function<std::optional<std::string>(const std::optional<std::string>& current)>;
Task<void> editConfigFile(std::filesystem::path path, ConfigChange change);

}  // namespace tovra
