#!/usr/bin/env bash
# Runs a command the way the tests need the desktop: a throw-away HOME and runtime dir, a private D-Bus
# session with gnome-keyring unlocked (the credential store), and Xvfb with openbox as window manager.
set -euo pipefail

scratch=$(mktemp -d /tmp/tovra-test-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export TOVRA_TEST_MODE=1 NO_AT_BRIDGE=0 GTK_A11Y=atspi

inner='
  set -euo pipefail
  echo -n tovra-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  openbox >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
  set +e
  "$@"
  rc=$?
  kill $wm 2>/dev/null
  exit $rc
'
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" bash -c "$inner" bash "$@"
