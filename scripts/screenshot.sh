#!/usr/bin/env bash
# Writes PNG screenshots of the app's screens for review, under a private X display (see test-session.sh).
#
#   scripts/screenshot.sh [--build DIR] [--out DIR] [--screen NAME] [--look L] [--mode M] [--toast T]
#   scripts/screenshot.sh --all [--out DIR]      every look (linux, windows, macos) in light and dark
#
# Screens are those of tools/screen-preview (gallery, tour, accessibility-dialog). Files are named
# <screen>-<look>-<mode>.png. The build directory defaults to build/ and must hold tovra-screen-preview
# (cmake --build build --target tovra-screen-preview).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build="$root/build"
out="$PWD/screenshots"
screen=gallery
looks=(linux)
modes=(light)
toast=info

while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$(realpath "$2"); shift 2 ;;
    --out) out=$(realpath -m "$2"); shift 2 ;;
    --screen) screen=$2; shift 2 ;;
    --look) looks=("$2"); shift 2 ;;
    --mode) modes=("$2"); shift 2 ;;
    --toast) toast=$2; shift 2 ;;
    --all) looks=(linux windows macos); modes=(light dark); shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

preview="$build/tools/screen-preview/tovra-screen-preview"
[ -x "$preview" ] || { echo "missing $preview: build the tovra-screen-preview target first" >&2; exit 1; }
mkdir -p "$out"

# One capture: start the preview, wait for its window, let animations settle, grab it.
capture='
  set -euo pipefail
  preview=$1 out=$2 screen=$3 look=$4 mode=$5 toast=$6
  "$preview" --screen "$screen" --look "$look" --mode "$mode" --toast "$toast" --size 1280x800 &
  pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  id=$(timeout 20 xdotool search --sync --onlyvisible --name "^Tovra preview$" | head -1)
  sleep 1.2
  # The whole screen cut to the window, so dialogs above it are in the picture too.
  info=$(xwininfo -id "$id")
  x=$(sed -n "s/.*Absolute upper-left X: *//p" <<<"$info"); y=$(sed -n "s/.*Absolute upper-left Y: *//p" <<<"$info")
  w=$(sed -n "s/.*Width: *//p" <<<"$info"); h=$(sed -n "s/.*Height: *//p" <<<"$info")
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/$screen-$look-$mode.png"
  echo "$out/$screen-$look-$mode.png"
'
for look in "${looks[@]}"; do
  for mode in "${modes[@]}"; do
    ASAN_OPTIONS=detect_leaks=0 "$here/test-session.sh" bash -c "$capture" bash "$preview" "$out" "$screen" "$look" "$mode" "$toast"
  done
done
