// Whether a file can serve as the records database: the check a restored backup passes before it may
// replace the user's database.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tovra {

// Why a file cannot be the records database. A newer version's database is told apart: the user can
// update Tovra and restore it then.
struct RecordsDatabaseFault {
  enum class Kind {
    notRecordsDatabase,  // not SQLite, damaged, another program's, or unusable by this version
    newerVersion,        // records a migration later than any this version knows
  };
  Kind kind = Kind::notRecordsDatabase;
  std::string reason;  // for the log
};

// Why `file` cannot be the records database, or none when it can: it must start with the SQLite header,
// pass PRAGMA integrity_check, record a migration version this program knows, and hold every table that
// version has; then a scratch copy of it must take this program's migrations and end with every table
// and column this program's schema has. Blocking; reads the file only (the copy is made next to it and
// removed).
std::optional<RecordsDatabaseFault> recordsDatabaseFault(const std::filesystem::path& file);

// Whose records a file that passed recordsDatabaseFault holds, as the rows of the tables of this
// version's schema that carry a user_id tell (sessions, blocks, summaries, tasks, projects, rules,
// categories, feedback). A row without a user id belongs to no account and counts for none.
enum class RecordsOwnership {
  none,          // no row carries a user id
  includesUser,  // some rows are the given user's
  othersOnly,    // rows carry user ids, none of them the given user's (or no user is given)
};
// Blocking; throws sqlite::Error when the file cannot be read.
RecordsOwnership recordsOwnership(const std::filesystem::path& file, const std::optional<std::string>& userId);

// A new empty file in `directory` (mode 0600) named as the check's scratch copies are: removed with its
// side files when this goes, unless moveTo took it away first, and by removeLeftoverScratchCopies at a
// later start when its process died. Throws std::filesystem::filesystem_error when it cannot be made.
class ScratchFile {
 public:
  explicit ScratchFile(const std::filesystem::path& directory);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const std::filesystem::path& path() const { return _path; }
  // Renames the file to `to`; it is no longer this one's to remove. Throws
  // std::filesystem::filesystem_error when the rename fails (the file stays this one's).
  void moveTo(const std::filesystem::path& to);

 private:
  std::filesystem::path _path;  // empty once moved
};

// Removes from `directory` the scratch copies and files (with their side files) of checks and restore
// downloads whose process died during them; those of this process stay. Blocking; returns how many copies went.
int removeLeftoverScratchCopies(const std::filesystem::path& directory);

}  // namespace tovra
