#include "app/platform/desktop/launch_at_login.h"

#include <glib.h>

#include <cctype>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace tovra {
namespace {

constexpr const char* kGroup = "Desktop Entry";

std::filesystem::path configHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  std::filesystem::path base = (home != nullptr && home[0] == '/') ? home : g_get_home_dir();
  return base / ".config";
}

// The entry's file name from the app name: lower-case letters, digits and "-" only, so that the name
// can never leave the autostart directory.
std::string entryFileName(const std::string& appName) {
  std::string name;
  for (unsigned char c : appName) {
    if (std::isalnum(c))
      name += static_cast<char>(std::tolower(c));
    else if (!name.empty() && name.back() != '-')
      name += '-';
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  if (name.empty()) name = "app";
  return name + ".desktop";
}

std::string gerrorText(GError* error) {
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

}  // namespace

std::string desktopEntryExec(const std::string& program) {
  // Reserved characters of the Exec key: an argument holding any of them must be quoted.
  static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  bool needsQuotes = program.empty();
  for (unsigned char c : program) {
    if (c < 0x20 || c == 0x7f) throw LaunchAtLoginError("FAILED", "The executable path holds a control character");
    if (kReserved.find(static_cast<char>(c)) != std::string_view::npos) needsQuotes = true;
  }
  std::string out;
  if (needsQuotes) out += '"';
  for (char c : program) {
    if (c == '%') {
      out += "%%";  // field codes start with "%"
      continue;
    }
    if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
  }
  if (needsQuotes) out += '"';
  return out;
}

void XdgAutostart::setup(std::string appName, std::filesystem::path appPath) {
  _appName = std::move(appName);
  _appPath = std::move(appPath);
}

void XdgAutostart::_requireSetup() const {
  if (_appName.empty()) throw LaunchAtLoginError("FAILED", "Launch at login is not set up");
}

std::filesystem::path XdgAutostart::entryPath() const {
  _requireSetup();
  return configHome() / "autostart" / entryFileName(_appName);
}

bool XdgAutostart::isEnabled() {
  const std::filesystem::path path = entryPath();
  GKeyFile* file = g_key_file_new();
  const bool loaded = g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr);
  bool enabled = loaded && g_key_file_has_group(file, kGroup);
  if (enabled) {
    GError* error = nullptr;
    if (g_key_file_get_boolean(file, kGroup, "Hidden", &error)) enabled = false;
    g_clear_error(&error);
    const gboolean on = g_key_file_get_boolean(file, kGroup, "X-GNOME-Autostart-enabled", &error);
    if (!error && !on) enabled = false;
    g_clear_error(&error);
  }
  g_key_file_free(file);
  return enabled;
}

void XdgAutostart::enable() {
  _requireSetup();
  if (!_appPath.is_absolute()) throw LaunchAtLoginError("FAILED", "The executable path is not absolute");
  const std::filesystem::path path = entryPath();
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) throw LaunchAtLoginError("FAILED", "Could not create the autostart directory: " + error.message());

  GKeyFile* file = g_key_file_new();
  g_key_file_set_string(file, kGroup, "Type", "Application");
  g_key_file_set_string(file, kGroup, "Name", _appName.c_str());
  g_key_file_set_string(file, kGroup, "Exec", desktopEntryExec(_appPath.string()).c_str());
  g_key_file_set_boolean(file, kGroup, "Terminal", FALSE);
  g_key_file_set_boolean(file, kGroup, "X-GNOME-Autostart-enabled", TRUE);
  GError* saveError = nullptr;
  // Written to a temporary file and renamed over the entry, so a crash never leaves half an entry.
  const gboolean saved = g_key_file_save_to_file(file, path.c_str(), &saveError);
  g_key_file_free(file);
  if (!saved) throw LaunchAtLoginError("FAILED", "Could not write the autostart entry: " + gerrorText(saveError));
}

void XdgAutostart::disable() {
  const std::filesystem::path path = entryPath();
  std::error_code error;
  std::filesystem::remove(path, error);
  if (error) throw LaunchAtLoginError("FAILED", "Could not remove the autostart entry: " + error.message());
}

}  // namespace tovra
