// Launch at login: whether the desktop starts the app when the user logs in.
//
// On this platform it is an XDG autostart entry: "$XDG_CONFIG_HOME/autostart/<name>.desktop"
// (~/.config when XDG_CONFIG_HOME is unset, empty or relative) that runs the app's executable.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

namespace tovra {

// A failure of the facility. `code` is "UNSUPPORTED_OS" when the desktop has no way to start apps at
// login, else "FAILED".
class LaunchAtLoginError : public std::runtime_error {
 public:
  LaunchAtLoginError(std::string code, const std::string& message) : std::runtime_error(message), _code(std::move(code)) {}
  const std::string& code() const noexcept { return _code; }

 private:
  std::string _code;
};

class LaunchAtLogin {
 public:
  virtual ~LaunchAtLogin() = default;
  // The app to start: its name and the absolute path of its executable. Called before the others.
  virtual void setup(std::string appName, std::filesystem::path appPath) = 0;
  virtual bool isEnabled() = 0;
  // Throws LaunchAtLoginError.
  virtual void enable() = 0;
  virtual void disable() = 0;
};

class XdgAutostart final : public LaunchAtLogin {
 public:
  void setup(std::string appName, std::filesystem::path appPath) override;
  // True when the entry exists and is neither hidden nor switched off.
  bool isEnabled() override;
  // Writes the entry (atomically), replacing one that exists.
  void enable() override;
  // Removes the entry; nothing to do when there is none.
  void disable() override;

  // Where the entry lives; reads the environment on every call.
  std::filesystem::path entryPath() const;

 private:
  void _requireSetup() const;

  std::string _appName;
  std::filesystem::path _appPath;
};

// The Exec value that runs `program` without arguments, quoted as desktop entries require (before
// the key file's own escaping). Throws LaunchAtLoginError for a path no entry can hold (control characters).
std::string desktopEntryExec(const std::string& program);

}  // namespace tovra
