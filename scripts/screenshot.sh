#!/usr/bin/env bash
# Writes PNG screenshots for review, under a private X display (see test-session.sh).
#
# Screen previews (tools/screen-preview: gallery, tour, accessibility-dialog, import-dialog,
# github-device-code-dialog, trello-sync-target-dialog), named
# <screen>-<look>-<mode>.png; the build directory defaults to build/ and must hold tovra-screen-preview:
#   scripts/screenshot.sh [--build DIR] [--out DIR] [--screen NAME] [--look L] [--mode M] [--toast T]
#
# The real app, signed in to the demo account of a fresh local development backend on 127.0.0.1:54321
# (which must be free: stop the backend of scripts/run.sh first), named app-<screen>-<look>-<mode>.png:
#   scripts/screenshot.sh --app [--screen NAME] [--lang CODE] [--look L] [--mode M] [--out DIR] [--build DIR]
# --lang en|de|es|fr|it|ja|ko|pt|ru|zh sets the interface language (default en) and names the file
# app-<screen>-<lang>-<look>-<mode>.png. Screens: dashboard (default), onboarding (its first page, the
# language choice), onboarding-next (the page after it), reports (its daily view), reports-weekly, reports-monthly,
# reports-yearly, calendar (its day view), calendar-day, calendar-week,
# calendar-month, calendar-year, categories (its Apps tab), categories-websites, categories-categories,
# categories-rules, categories-override (the dialog of the first built-in rule), projects,
# projects-new, projects-edit, projects-rules (with a project), projects-rules-empty (the projects
# screens need a build configured with -DTOVRA_ENABLE_PROJECTS=ON), integrations (nothing connected),
# integrations-connected (Asana and Linear), integrations-token-failure (Asana's dialog after an empty
# Connect), integrations-jira (Jira's dialog), settings, profile,
# tour (the dashboard with the guided tour not yet done), tour-reports and tour-integrations (those screens' tours), each followed by
# -N for the tour after N presses of its Next (tour-reports-4), settings-PAGE (general tracking data ai account
# help about) and the settings dialogs settings-cloud-confirm, settings-backup-token, settings-exclusions,
# settings-clear, settings-feedback, settings-feedback-thanks, settings-toast-gone (the about page once the toast of its
# update check has gone) (pages other than general: English only). The calendar's, the reports' and the categories'
# tabs are chosen through tovra-ui-press. The build directory defaults to build/run (what
# scripts/run.sh builds) and must hold tovra, lib/libtovra_app.so, tovra-dev-backend and tovra-demo-seeder
# (cmake --build build/run --target tovra tovra_app tovra-dev-backend tovra-demo-seeder); the demo day of
# tools/demo-seeder is written into the app's database before the picture.
#
# --tz ZONE (e.g. Europe/Berlin) runs the app and the demo seeder in that time zone; --faketime "YYYY-MM-DD
# HH:MM:SS" starts their clock at that local time (through libfaketime: Debian's faketime package), so the
# demo day is that date, and the calendar's time grid is left where it opens, at that time (the backend
# keeps the real clock).
#
# Either way: --look linux|windows|macos (default linux), --mode light|dark (default light);
# --all takes every look in light and dark. --out defaults to ./screenshots.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=""
out="$PWD/screenshots"
app=""
screen=""
lang=""
looks=(linux)
modes=(light)
toast=info
tz=""
faketime=""

while [ $# -gt 0 ]; do
  case "$1" in
    --app) app=yes; shift ;;
    --build) build=$(realpath "$2"); shift 2 ;;
    --out) out=$(realpath -m "$2"); shift 2 ;;
    --screen) screen=$2; shift 2 ;;
    --lang) lang=$2; shift 2 ;;
    --look) looks=("$2"); shift 2 ;;
    --mode) modes=("$2"); shift 2 ;;
    --toast) toast=$2; shift 2 ;;
    --tz) tz=$2; shift 2 ;;
    --faketime) faketime=$2; shift 2 ;;
    --all) looks=(linux windows macos); modes=(light dark); shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
case "$lang" in "" | en | de | es | fr | it | ja | ko | pt | ru | zh) ;; *) echo "unknown language: $lang" >&2; exit 2 ;; esac
[ -z "$lang" ] || [ -n "$app" ] || { echo "--lang needs --app: the previews are in English" >&2; exit 2; }
[ -z "$tz$faketime" ] || [ -n "$app" ] || { echo "--tz and --faketime need --app" >&2; exit 2; }
[ -z "$tz" ] || [ -e "/usr/share/zoneinfo/$tz" ] || { echo "unknown time zone: $tz" >&2; exit 2; }
libfaketime=""
if [ -n "$faketime" ]; then
  date -d "$faketime" >/dev/null 2>&1 || { echo "not a time: $faketime" >&2; exit 2; }
  libfaketime=$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 2>/dev/null | head -1)
  [ -n "$libfaketime" ] || { echo "--faketime needs libfaketime: apt-get install faketime" >&2; exit 1; }
fi
for look in "${looks[@]}"; do
  case "$look" in linux | windows | macos) ;; *) echo "unknown look: $look" >&2; exit 2 ;; esac
done
for mode in "${modes[@]}"; do
  case "$mode" in light | dark) ;; *) echo "unknown mode: $mode" >&2; exit 2 ;; esac
done

if [ -n "$app" ]; then
  build=${build:-$root/build/run}
  screen=${screen:-dashboard}
  case "$screen" in
    dashboard | onboarding | onboarding-next | reports | calendar | calendar-day | calendar-week | calendar-month | calendar-year) ;;
    reports-weekly | reports-monthly | reports-yearly) ;;
    categories | integrations | settings | profile | tour) ;;
    tour-[0-9]* | tour-reports | tour-reports-[0-9]* | tour-integrations | tour-integrations-[0-9]*) ;;  # the tour after that many presses of Next
    integrations-connected | integrations-token-failure | integrations-jira) ;;
    categories-websites | categories-categories | categories-rules | categories-override) ;;
    projects | projects-new | projects-edit | projects-rules | projects-rules-empty) ;;
    settings-*) ;;  # a settings page or dialog, see scripts/screenshot-app.sh
    integrations-google-accounts) ;;  # the Google Calendar accounts dialog with two accounts
    *) echo "unknown screen for --app: $screen" >&2; exit 2 ;;
  esac
  needed=(tovra lib/libtovra_app.so tovra-dev-backend tovra-demo-seeder)
  [[ "$screen" == calendar-* || "$screen" == reports-* || "$screen" == tour-* || "$screen" == onboarding-next || "$screen" == categories-* || "$screen" == projects* || "$screen" == settings-* || "$screen" == integrations-* ]] && needed+=(tovra-ui-press)
  for f in "${needed[@]}"; do
    [ -e "$build/$f" ] || {
      echo "missing $build/$f: build it (scripts/run.sh does, or cmake --build $build --target tovra tovra_app tovra-dev-backend tovra-demo-seeder tovra-ui-press)" >&2
      exit 1
    }
  done
  newer=$(find "$root/app" "$root/runner" "$root/engine" \( -name "*.cc" -o -name "*.h" \) \
    -newer "$build/lib/libtovra_app.so" -print -quit)
  [ -z "$newer" ] || echo "warning: $build is older than the sources (${newer#"$root"/}): rebuild it to see them" >&2
  if (exec 3<>/dev/tcp/127.0.0.1/54321) 2>/dev/null; then
    echo "127.0.0.1:54321 is in use (the backend of scripts/run.sh?): stop it, the screenshots start their own" >&2
    exit 1
  fi
  mkdir -p "$out"
  for look in "${looks[@]}"; do
    for mode in "${modes[@]}"; do
      ASAN_OPTIONS=detect_leaks=0 TOVRA_SHOT_TZ="$tz" TOVRA_SHOT_FAKETIME="$faketime" TOVRA_SHOT_LIBFAKETIME="$libfaketime" \
        "$here/test-session.sh" "$here/screenshot-app.sh" \
        "$build" "$out/app-$screen${lang:+-$lang}-$look-$mode.png" "$screen" "$look" "$mode" "${lang:-en}"
    done
  done
  exit 0
fi

build=${build:-$root/build}
screen=${screen:-gallery}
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
# import-dialog: its three states, each a picture.
shots=("$screen")
[ "$screen" = import-dialog ] && shots=(import-dialog import-dialog-empty import-dialog-error)
for shot in "${shots[@]}"; do for look in "${looks[@]}"; do
  for mode in "${modes[@]}"; do
    ASAN_OPTIONS=detect_leaks=0 "$here/test-session.sh" bash -c "$capture" bash "$preview" "$out" "$shot" "$look" "$mode" "$toast"
  done
done; done
