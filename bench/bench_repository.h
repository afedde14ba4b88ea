// The process's repository for a bench program: a fresh directory under /tmp (removed at exit), the
// device-only mode, nobody signed in, TZ pinned to Europe/Berlin and the log silenced, so runs compare.
#pragma once

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/run_until_complete.h"
#include "app/core/log/app_logger.h"
#include "app/platform/credentials/credential_store.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/store/app_repository.h"
#include "app/store/data_storage_preference.h"

namespace tovra::bench {

// Keeps no session: a bench never signs in.
class NoCredentials final : public CredentialStore {
 public:
  Task<std::optional<std::string>> read(std::string) override { co_return std::nullopt; }
  Task<void> write(std::string, std::string) override { co_return; }
  Task<void> remove(std::string) override { co_return; }
};

struct BenchRepository {
  std::filesystem::path dir;
  std::unique_ptr<PreferencesStore> preferences;
  NoCredentials credentials;
};

// Configures AppRepository::instance() over `into`, once per process; `name` goes into the directory's name.
inline void openBenchRepository(BenchRepository& into, const std::string& name) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  AppLogger::setConsoleSink([](AppLogger::Level, const std::string&, const std::string*) {});
  std::string pattern = "/tmp/tovra-" + name + "-bench-XXXXXX";
  into.dir = mkdtemp(pattern.data());
  static std::filesystem::path removedAtExit;
  removedAtExit = into.dir;
  std::atexit([] {
    // A preferences write may still be renaming its file: clean up what can be.
    std::error_code ignored;
    std::filesystem::remove_all(removedAtExit, ignored);
  });
  into.preferences = PreferencesStore::open(into.dir / "preferences.json");
  DataPreferences::setCurrent(DataStoragePreference::offlineOnly);
  auto& environment = AppRepository::environment();
  environment.applicationSupportDirectoryProvider = [dir = into.dir / "support"] { return dir; };
  environment.preferences = into.preferences.get();
  environment.credentials = &into.credentials;
  runUntilComplete(AppRepository::configure("bench-key", "http://127.0.0.1:9"));
}

}  // namespace tovra::bench
