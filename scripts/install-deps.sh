#!/usr/bin/env bash
# Installs every Debian package the build, the app and the tests need. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config python3
  libgtk-3-dev libgtkmm-3.0-dev libx11-dev libatspi2.0-dev at-spi2-core
  libsoup-3.0-dev glib-networking
  libsqlite3-dev sqlite3 nlohmann-json3-dev libpcre2-dev uuid-dev
  libsecret-1-dev gnome-keyring libayatana-appindicator3-dev desktop-file-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-noto-cjk
  adwaita-icon-theme xvfb xauth x11-utils xdotool openbox dbus dbus-x11 imagemagick
  firefox-esr chromium
)
# The reference MCP client test runs on Node; a Node from elsewhere is kept when it is there.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
