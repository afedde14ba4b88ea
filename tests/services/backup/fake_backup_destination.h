// FakeBackupDestination: a destination in memory, for the backup service and the controller.
#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/core/async/completer.h"
#include "app/services/backup/backup_destination.h"

namespace tovra::testing {

class FakeBackupDestination final : public BackupDestination {
 public:
  explicit FakeBackupDestination(std::string id) : _id(std::move(id)) {}

  std::string providerId() const override { return _id; }
  Task<bool> isConnected() override {
    if (stateUnreadable) throw std::runtime_error("keyring locked");
    co_return connected;
  }
  std::optional<std::string> connectedAccountName() const override { return connected ? accountName : std::nullopt; }
  Task<bool> connect(std::string token) override {
    if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
    connected = token == acceptedToken;
    co_return connected;
  }
  Task<void> disconnect() override {
    connected = false;
    co_return;
  }
  Task<std::vector<BackupEntry>> listBackups() override {
    _failIfAsked();
    std::vector<BackupEntry> entries;
    for (const auto& file : files) entries.push_back(file.first);
    co_return entries;
  }
  Task<BackupEntry> uploadBackup(std::string bytes, std::string fileName) override {
    if (uploadGate) co_await uploadGate->future();
    _failIfAsked();
    BackupEntry entry{"id-" + fileName, fileName, DateTime::now()};
    files.insert(files.begin(), {entry, std::move(bytes)});
    co_return entry;
  }
  Task<std::string> downloadBackup(BackupEntry entry) override {
    _failIfAsked();
    for (const auto& file : files)
      if (file.first == entry) co_return file.second;
    throw std::runtime_error("no such file");
  }

  // Adds a file as the newest.
  void add(std::string name, std::string bytes) {
    files.insert(files.begin(), {BackupEntry{"id-" + name, name, DateTime::now()}, std::move(bytes)});
  }

  bool connected = false;
  bool stateUnreadable = false;  // isConnected fails
  std::optional<std::string> accountName;
  std::string acceptedToken = "good";
  std::exception_ptr failure;                  // the next operation fails with it
  std::optional<Completer<>> uploadGate;       // uploads wait for it
  std::vector<std::pair<BackupEntry, std::string>> files;  // newest first

 private:
  void _failIfAsked() {
    if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
  }
  std::string _id;
};

}  // namespace tovra::testing
