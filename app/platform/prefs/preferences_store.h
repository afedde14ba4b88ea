// The key-value preferences store: booleans, integers, doubles, strings and string lists in one JSON
// object in "<app-support dir>/preferences.json".
//
// Memory first: a value set is readable at once; the file is rewritten off the UI thread, one write at
// a time (writes asked for while one runs fold into the next), atomically and with mode 0600. flush()
// resolves once everything set before it is on disk (or its write failed, which is logged). Destroying
// the store finishes the writes still queued.
//
// A getter answers nullopt for a missing key and for a value of another type (getBool on a string,
// getDouble on an integer). A file that cannot be read as a JSON object is reported and renamed to
// "<name>.corrupt-<UTC timestamp>"; the store then starts empty.
//
// UI thread only (the writes run on the store's own thread).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/async/task.h"
#include "app/platform/prefs/atomic_file.h"

namespace tovra {

class SerialExecutor;

class PreferencesStore {
 public:
  static std::unique_ptr<PreferencesStore> open(std::filesystem::path file);
  // For tests: stages failures of the file writes.
  static std::unique_ptr<PreferencesStore> open(std::filesystem::path file, AtomicWriteOps ops);
  ~PreferencesStore();
  PreferencesStore(const PreferencesStore&) = delete;
  PreferencesStore& operator=(const PreferencesStore&) = delete;

  std::optional<bool> getBool(const std::string& key) const;
  std::optional<std::int64_t> getInt(const std::string& key) const;
  std::optional<double> getDouble(const std::string& key) const;
  std::optional<std::string> getString(const std::string& key) const;
  std::optional<std::vector<std::string>> getStringList(const std::string& key) const;

  void setBool(const std::string& key, bool value);
  void setInt(const std::string& key, std::int64_t value);
  void setDouble(const std::string& key, double value);
  void setString(const std::string& key, const std::string& value);
  void setStringList(const std::string& key, const std::vector<std::string>& value);
  void remove(const std::string& key);

  bool containsKey(const std::string& key) const;
  // In the order the keys were first set.
  std::vector<std::string> keys() const;
  void clear();

  // The file was there but unreadable when the store opened, so it started empty (and set it aside).
  bool startedFromUnreadableFile() const { return _startedFromUnreadableFile; }

  // Resolves once everything set before it, here and in the siblings, is on disk.
  Task<void> flush();

  // Another store in its own file beside this one ("<dir>/<fileName>"), opened at the first call and
  // kept for this store's life. For values rewritten often: each of their writes carries only them,
  // and the main file is left alone.
  PreferencesStore& sibling(const std::string& fileName);

 private:
  struct WriteQueue;
  PreferencesStore(std::filesystem::path file, AtomicWriteOps ops, std::shared_ptr<SerialExecutor> writer);
  void _load();
  void _setAside(const std::string& reason);
  void _scheduleWrite();
  const nlohmann::ordered_json* _find(const std::string& key) const;

  std::filesystem::path _file;
  std::vector<std::pair<std::string, std::unique_ptr<PreferencesStore>>> _siblings;
  nlohmann::ordered_json _values = nlohmann::ordered_json::object();
  bool _startedFromUnreadableFile = false;
  std::shared_ptr<WriteQueue> _queue;
  // Shared with the siblings; last member: the last owner's destruction drains the queued writes.
  std::shared_ptr<SerialExecutor> _executor;
};

}  // namespace tovra
