#include "app/services/backup/icloud_backup_service.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/async/worker.h"
#include "app/platform/prefs/atomic_file.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/backup/backup_exception.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

BackupException fileSystemError(const std::string& message) { return BackupException(BackupErrorType::api, message); }

DateTime modificationTime(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) throw fs::filesystem_error("stat", file, std::error_code(errno, std::generic_category()));
  return DateTime::fromMicrosecondsSinceEpoch(static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000 +
                                              info.st_mtim.tv_nsec / 1000);
}

bool isDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// A name from the caller must stay inside the backup folder.
bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

template <typename F>
auto runOnWorker(F work) -> Task<std::invoke_result_t<F&>> {
  co_return co_await onWorker(std::move(work));
}

// File-system failures of `work` become api failures; others pass unchanged.
template <typename F>
auto onDisk(F work) -> Task<std::invoke_result_t<F&>> {
  auto done = co_await captureFailure(runOnWorker(std::move(work)));
  if (done.failure) {
    try {
      std::rethrow_exception(done.failure);
    } catch (const fs::filesystem_error& e) {
      throw fileSystemError(e.what());
    }
  }
  co_return std::move(*done.value);
}

}  // namespace

fs::path ICloudBackupService::defaultICloudDriveDirectory() {
  const char* home = std::getenv("HOME");
  return fs::path(std::string(home ? home : "") + "/Library/Mobile Documents/com~apple~CloudDocs");
}

ICloudBackupService::ICloudBackupService(PreferencesStore& preferences, DirectoryFunction iCloudDriveDirectory)
    : _preferences(preferences), _iCloudDriveDirectory(std::move(iCloudDriveDirectory)) {}

Task<bool> ICloudBackupService::isConnected() {
  if (!_preferences.getBool(kConnectedKey).value_or(false)) co_return false;
  const fs::path directory = _iCloudDriveDirectory();
  auto exists = [directory] { return isDirectory(directory); };
  co_return co_await onWorker(std::move(exists));
}

Task<bool> ICloudBackupService::connect(std::string /*token*/) {
  const fs::path directory = _iCloudDriveDirectory();
  const fs::path folder = _folder();
  auto makeFolder = [directory, folder] {
    if (!isDirectory(directory)) return false;
    fs::create_directories(folder);
    return true;
  };
  const bool connected = co_await onWorker(std::move(makeFolder));
  if (connected) _preferences.setBool(kConnectedKey, true);
  co_return connected;
}

Task<void> ICloudBackupService::disconnect() {
  _preferences.remove(kConnectedKey);
  co_return;
}

Task<std::vector<BackupEntry>> ICloudBackupService::listBackups() {
  const fs::path folder = _folder();
  auto list = [folder] {
    std::vector<BackupEntry> entries;
    if (!isDirectory(folder)) return entries;
    for (const fs::directory_entry& item : fs::directory_iterator(folder)) {
      if (!item.is_regular_file()) continue;
      entries.push_back(BackupEntry{item.path().string(), item.path().filename().string(), modificationTime(item.path())});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const BackupEntry& a, const BackupEntry& b) { return a.storedAt > b.storedAt; });
    return entries;
  };
  co_return co_await onDisk(std::move(list));
}

Task<BackupEntry> ICloudBackupService::uploadBackup(std::string bytes, std::string fileName) {
  if (!isPlainFileName(fileName)) throw fileSystemError("Not a file name: " + fileName);
  const fs::path directory = _iCloudDriveDirectory();
  const fs::path folder = _folder();
  auto write = [directory, folder, fileName, bytes = std::move(bytes)]() -> std::optional<BackupEntry> {
    if (!isDirectory(directory)) return std::nullopt;
    fs::create_directories(folder);
    const fs::path file = folder / fileName;
    if (std::optional<std::string> failed = writeFileAtomically(file, bytes, 0600))
      throw fs::filesystem_error(*failed, file, std::make_error_code(std::errc::io_error));
    return BackupEntry{file.string(), fileName, modificationTime(file)};
  };
  std::optional<BackupEntry> stored = co_await onDisk(std::move(write));
  if (!stored) throw BackupException(BackupErrorType::unauthorized, "iCloud Drive is not available on this machine");
  co_return std::move(*stored);
}

Task<std::string> ICloudBackupService::downloadBackup(BackupEntry entry) {
  const fs::path file = entry.id;
  if (file.parent_path() != _folder() || !isPlainFileName(file.filename().string()))
    throw fileSystemError("Not a file of the backup folder: " + entry.name);
  auto read = [file] {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw fs::filesystem_error("Cannot read the backup", file, std::error_code(errno, std::generic_category()));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw fs::filesystem_error("Cannot read the backup", file, std::make_error_code(std::errc::io_error));
    return bytes;
  };
  co_return co_await onDisk(std::move(read));
}

}  // namespace tovra
