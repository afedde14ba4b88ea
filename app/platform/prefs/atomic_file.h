// Replacing a file so that a reader (or the next start after a crash) sees either the old content or
// the new one, never a mix: write a temp file in the same directory, fsync it, rename it over the
// target, then fsync the directory.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tovra {

// Seams for tests that stage a failure at a given step. Defaults are the real calls.
struct AtomicWriteOps {
  std::function<int(const char* from, const char* to)> rename;
};

// Writes `bytes` to `file` with permission `mode`. Returns nullopt on success, else what failed; on
// failure the target is untouched and the temp file is removed.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                                               mode_t mode, const AtomicWriteOps& ops = {});

// The prefix of the temp files that writeFileAtomically leaves behind only when the process dies
// between writing and renaming.
std::string atomicTempPrefix(const std::filesystem::path& file);

}  // namespace tovra
