#!/usr/bin/env bash
# One screenshot of the real app, signed in to the local development backend's demo account. Run it
# inside scripts/test-session.sh (throw-away HOME, private D-Bus and keyring, Xvfb + openbox); use
# scripts/screenshot.sh --app rather than calling it directly.
#
#   scripts/screenshot-app.sh BUILD_DIR OUT_FILE SCREEN LOOK MODE [LANG]
#
# SCREEN: dashboard onboarding onboarding-next reports reports-weekly reports-monthly reports-yearly calendar calendar-day calendar-week calendar-month calendar-year categories
# integrations settings profile tour ("tour" is the dashboard with its guided tour not yet done), the
# categories, projects and settings tabs, pages and dialogs (see scripts/screenshot.sh). LOOK: linux windows macos. MODE: light dark.
# LANG: en (default) de es fr it ja ko pt ru zh. "onboarding" is the first-run flow's first page, the language
# choice; "onboarding-next" the page after it.
set -euo pipefail

build=$1 file=$2 screen=$3 look=$4 mode=$5 lang=${6:-en}
port=54321  # the address the app is built to reach: http://127.0.0.1:54321

scratch=$(mktemp -d "$HOME/screenshot-XXXXXX")
backend_log="$scratch/backend.log" app_log="$scratch/app.log"
backend_pid="" app_pid="" id=""
# Stops the app and the backend; one that does not end within 5 s is killed.
cleanup() {
  local pid
  for pid in $app_pid $backend_pid; do
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
  return 0
}
trap cleanup EXIT
# The whole screen cut to the window into $1, so dialogs above the window are in the picture too.
grab() {
  local info x y w h
  info=$(xwininfo -id "$id")
  x=$(sed -n "s/.*Absolute upper-left X: *//p" <<<"$info"); y=$(sed -n "s/.*Absolute upper-left Y: *//p" <<<"$info")
  w=$(sed -n "s/.*Width: *//p" <<<"$info"); h=$(sed -n "s/.*Height: *//p" <<<"$info")
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$1"
}
fail() {
  echo "screenshot: $*" >&2
  # What the window showed, to see where it stopped.
  if [ -n "$id" ] && grab "${file%.png}.failed.png" 2>/dev/null; then echo "the window then: ${file%.png}.failed.png" >&2; fi
  # The logs' tails, without the line that carries the demo password.
  for log in "$backend_log" "$app_log"; do
    [ -s "$log" ] && { echo "--- $(basename "$log")" >&2; grep -v "password" "$log" | tail -20 >&2; }
  done
  exit 1
}
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
# screenshot.sh's --tz and --faketime: the zone and the clock (running from that time) of the app and the
# demo seeder; the backend keeps the real ones, so what it issues stays valid.
clock_env=()
[ -z "${TOVRA_SHOT_TZ:-}" ] || clock_env+=("TZ=$TOVRA_SHOT_TZ")
[ -z "${TOVRA_SHOT_FAKETIME:-}" ] ||
  clock_env+=("LD_PRELOAD=$TOVRA_SHOT_LIBFAKETIME" "FAKETIME=@$TOVRA_SHOT_FAKETIME" FAKETIME_DONT_FAKE_MONOTONIC=1)

# 1. The backend, with a fresh database and the demo account; it prints the account's address and a new
# password.
listening && fail "something already listens on 127.0.0.1:$port (the backend of scripts/run.sh?); stop it first"
"$build/tovra-dev-backend" --seed-demo --db "$scratch/dev-backend.sqlite" --port "$port" >"$backend_log" 2>&1 &
backend_pid=$!
account=""
for _ in $(seq 100); do
  account=$(sed -n 's/^Demo account: \([^ ]*\)  *password: \(.*\)$/\1 \2/p' "$backend_log")
  [ -n "$account" ] && break
  kill -0 "$backend_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$account" ] || fail "the development backend did not start on port $port"
read -r email password <<<"$account"

# 2. Preferences as the app reads them at start: first run done (but for "onboarding"), the look, mode
# and language. Every screen's own tour is marked done so it does not cover the screen.
support="${XDG_DATA_HOME:-$HOME/.local/share}/io.tovra"
mkdir -p "$support"
chmod 700 "$support"
tour_done=true reports_tour_done=true integrations_tour_done=true
# tour, tour-reports, tour-integrations: a screen with its guided tour not yet done; a trailing -N
# ("tour-reports-4") shows the tour after N presses of its Next.
tour_steps=0
[[ "$screen" =~ ^(tour|tour-reports|tour-integrations)-([0-9]+)$ ]] && tour_steps=${BASH_REMATCH[2]}
[[ "$screen" =~ ^tour(-[0-9]+)?$ ]] && tour_done=false
[[ "$screen" == tour-reports* ]] && reports_tour_done=false
[[ "$screen" == tour-integrations* ]] && integrations_tour_done=false
onboarding_done=true
[[ "$screen" == onboarding* ]] && onboarding_done=false
(
  umask 077
  cat >"$support/preferences.json" <<EOF
{"has_completed_onboarding":$onboarding_done,"has_completed_tour":$tour_done,"has_completed_tour_preferences":true,\
"has_completed_tour_integrations":$integrations_tour_done,"has_completed_tour_calendar":true,"has_completed_tour_categories":true,\
"has_completed_tour_reports":$reports_tour_done,"desktop_theme_platform":"$look","desktop_theme_mode":"$mode",\
"selected_language":"$lang"}
EOF
)

# integrations-connected: two trackers connected from demo tokens (the seeder stores them); their account
# names are plain preferences.
seeded_secrets=()
if [ "$screen" = integrations-connected ]; then
  seeded_secrets=(--secret asana_token=demo-asana-token --secret linear_token=demo-linear-token)
  python3 - "$support/preferences.json" <<'PY'
import json, sys
path = sys.argv[1]
with open(path) as f:
    prefs = json.load(f)
prefs.update({"asana_name": "Ann Lee", "linear_name": "Ann Lee"})
with open(path, "w") as f:
    json.dump(prefs, f)
PY
fi

# integrations-google-accounts: two Google Calendar accounts, the first syncing both ways.
if [ "$screen" = integrations-google-accounts ]; then
  python3 - "$support/preferences.json" <<'PY'
import json, sys
path = sys.argv[1]
with open(path) as f:
    prefs = json.load(f)
accounts = [
    {"id": "acc-ann", "provider": "google_calendar", "displayName": "ann.lee@example.com",
     "connectedAt": "2026-03-02T09:15:00.000"},
    {"id": "acc-team", "provider": "google_calendar", "displayName": "team.calendar@example.com",
     "connectedAt": "2026-03-04T14:40:00.000"},
]
prefs.update({"google_calendar_accounts": json.dumps(accounts), "google_calendar_primary_dual_sync_account_id": "acc-ann"})
with open(path, "w") as f:
    json.dump(prefs, f)
PY
fi

# 3. The app; its window appears once its start is done.
start_app() {
  # The reports' tour shows only outside the test mode.
  if [[ "$screen" == tour-reports* ]]; then
    env -u TOVRA_TEST_MODE "${clock_env[@]}" TOVRA_LOG=1 "$build/tovra" >>"$app_log" 2>&1 &
  else
    env "${clock_env[@]}" TOVRA_TEST_MODE=1 TOVRA_LOG=1 "$build/tovra" >>"$app_log" 2>&1 &
  fi
  app_pid=$!
  id=$(timeout 40 xdotool search --sync --onlyvisible --name "^Tovra$" | head -1) || true
  [ -n "$id" ] || fail "the app's window did not appear"
  xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
  xdotool mousemove 1919 1079  # the pointer off the window (the display is 1920x1080)
}
start_app
sleep 1.5  # the sign-in screen replaces the start's spinner; its address field takes the focus

# The address field has the focus; Enter moves on to the password, Enter there signs in.
xdotool type --delay 15 -- "$email"
xdotool key Return
sleep 0.3
xdotool type --delay 15 -- "$password"
xdotool key Return

signed_in=""
for _ in $(seq 150); do
  if grep -q "^POST /auth/v1/token 200" "$backend_log"; then signed_in=yes; break; fi
  grep -q "^POST /auth/v1/token [45]" "$backend_log" && fail "the backend refused the demo sign-in"
  kill -0 "$app_pid" 2>/dev/null || fail "the app ended during the sign-in"
  sleep 0.1
done
[ -n "$signed_in" ] || fail "no sign-in reached the backend (the sign-in screen did not take the typing?)"
sleep 2  # the session goes to the keyring

# Once keys were typed into a window GTK draws a focus rectangle around the next button clicked, the rail
# tile included. A second start, signed in from the stored session and never typed into, has none.
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
id=""

# The demo day, written into the app's local database while the app is down (sessions never leave the
# device, so the backend cannot hold them). The account's id comes from a sign-in of our own.
user_id=$(curl -s -X POST "http://127.0.0.1:$port/auth/v1/token?grant_type=password" \
  -H "Content-Type: application/json" --data-binary @- <<<"{\"email\":\"$email\",\"password\":\"$password\"}" |
  python3 -c 'import json, sys; print(json.load(sys.stdin)["user"]["id"])') || fail "the demo account's id could not be read"
unset password account
env "${clock_env[@]}" "$build/tovra-demo-seeder" --dir "$support" --user-id "$user_id" "${seeded_secrets[@]}" >>"$app_log" 2>&1 ||
  fail "the demo seeder failed"
seen=$(wc -l <"$backend_log")
start_app
# Signed in again when the shell asks the backend for its data (the onboarding asks for none: when it
# stores the user's preferences).
signed_in_request="^GET /rest/v1/[^ ]* 200$"
[[ "$screen" == onboarding* ]] && signed_in_request="^POST /rest/v1/user_preferences 20[01]$"
back=""
for _ in $(seq 150); do
  if tail -n "+$((seen + 1))" "$backend_log" | grep -q "$signed_in_request"; then back=yes; break; fi
  kill -0 "$app_pid" 2>/dev/null || fail "the app ended at its second start"
  sleep 0.1
done
[ -n "$back" ] || fail "the second start did not come back signed in"
sleep 1.5  # the shell draws its first data

# 4. The screen, through the navigation rail at the window's left edge: 52 pixels wide; after the top
# inset (24 pixels, 38 in the macos look), the top items in 44-pixel slots (dashboard, reports, calendar,
# categories, integrations); at the bottom, from top to bottom, the tracking indicator, the profile avatar
# and the settings gear, each in a 44-pixel slot.
height=$(xwininfo -id "$id" | sed -n "s/.*Height: *//p")
inset=24
[ "$look" = macos ] && inset=38
rail_x=26
case "$screen" in
  dashboard | tour | tour-[0-9]* | onboarding | onboarding-next) rail_y="" ;;
  reports | reports-* | tour-reports*) rail_y=$((inset + 44 + 22)) ;;
  calendar | calendar-*) rail_y=$((inset + 2 * 44 + 22)) ;;
  categories | categories-*) rail_y=$((inset + 3 * 44 + 22)) ;;
  projects | projects-*) rail_y=$((inset + 4 * 44 + 22)) ;;  # a build with TOVRA_ENABLE_PROJECTS=ON
  integrations | integrations-* | tour-integrations*) rail_y=$((inset + 4 * 44 + 22)) ;;
  profile) rail_y=$((height - 44 - 22)) ;;
  settings | settings-*) rail_y=$((height - 22)) ;;
  *) fail "unknown screen: $screen" ;;
esac
if [ -n "$rail_y" ]; then
  xdotool mousemove --window "$id" "$rail_x" "$rail_y" click 1
  sleep 0.3
  xdotool mousemove 1919 1079  # off the window: no hover highlight or tooltip in the picture
fi
kill -0 "$app_pid" 2>/dev/null || fail "the app ended"
# The calendar's mode: its view-switcher segment, pressed through the accessibility bus.
case "$screen" in
  calendar-day) segment=Day ;;
  calendar-week) segment=Week ;;
  calendar-month) segment=Month ;;
  calendar-year) segment=Year ;;
  reports-weekly) segment=Weekly ;;
  reports-monthly) segment=Monthly ;;
  reports-yearly) segment=Yearly ;;
  *) segment="" ;;
esac
# The calendar's segments read in the chosen language.
if [[ "$screen" == calendar-* ]] && [ "$lang" != en ]; then
  segment=$(python3 - "$(dirname "$0")/../app/i18n/data" "$lang" "$segment" <<'PY'
import json, sys
key = "view_" + sys.argv[3].lower()
for lang in (sys.argv[2], "en"):
    try:
        text = json.load(open(f"{sys.argv[1]}/{lang}.json"))["calendar"][key]
    except (OSError, KeyError):
        continue
    print(text["text"] if isinstance(text, dict) else text)
    break
PY
)
fi
if [ -n "$segment" ]; then
  sleep 0.5
  # The reports' chips appear once the screen's data has loaded.
  pressed=""
  for _ in 1 2 3 4 5 6; do
    if "$build/tovra-ui-press" "$segment" >>"$app_log" 2>&1; then pressed=yes; break; fi
    sleep 0.5
  done
  [ -n "$pressed" ] || fail "the $segment segment could not be pressed"
fi
# The page after the language choice: its continue button, by the label the chosen language gives it.
if [ "$screen" = onboarding-next ]; then
  next=$(python3 - "$(dirname "$0")/../app/i18n/data" "$lang" <<'PY'
import json, sys
for lang in (sys.argv[2], "en"):
    try:
        text = json.load(open(f"{sys.argv[1]}/{lang}.json"))["onboarding"]["next"]
    except (OSError, KeyError):
        continue
    print(text["text"] if isinstance(text, dict) else text)
    break
PY
)
  sleep 0.5
  "$build/tovra-ui-press" "$next" >>"$app_log" 2>&1 || fail "the onboarding's \"$next\" button could not be pressed"
fi
# The categories' tabs and dialog, the projects' tabs and dialogs, the settings pages and dialogs: controls
# pressed in turn through the accessibility bus by their English names, "type:TEXT" typed into the focus.
case "$screen" in
  integrations-token-failure) steps=("press:Connect Asana" "key:Return") ;;  # an empty token
  integrations-jira) steps=("press:Connect Jira" "type:https://acme.atlassian.net") ;;
  integrations-google-accounts) steps=("press:Manage") ;;
  categories-websites) steps=("press:Websites") ;;
  categories-categories) steps=("press:Categories") ;;
  categories-rules) steps=("press:Advanced Rules") ;;
  categories-override) steps=("press:Advanced Rules" "press:Override system rule") ;;
  projects-new) steps=("press:New Project" "type:Acme Redesign") ;;
  projects-edit) steps=("press:New Project" "type:Acme Redesign" "press:SAVE PROJECT" "press:Edit Project") ;;
  projects-rules) steps=("press:New Project" "type:Acme Redesign" "press:SAVE PROJECT" "press:Assignment Rules") ;;
  projects-rules-empty) steps=("press:Assignment Rules") ;;
  settings-tracking) steps=("press:Tracking & Privacy") ;;
  settings-data) steps=("press:Data & Storage") ;;
  settings-ai) steps=("press:AI Features") ;;
  settings-account) steps=("press:Account") ;;
  settings-help) steps=("press:Help") ;;
  settings-about) steps=("press:About") ;;
  settings-cloud-confirm) steps=("press:Data & Storage" "press:Offline with backups" "press:Cloud backup") ;;
  settings-backup-token) steps=("press:Data & Storage" "press:Offline with backups" "press:Connect") ;;
  settings-exclusions) steps=("press:Tracking & Privacy" "press:Excluded Applications") ;;
  settings-clear) steps=("press:Data & Storage" "press:Clear Local Database Cache") ;;
  settings-feedback) steps=("press:Help" "press:Send Feedback") ;;
  settings-feedback-thanks) steps=("press:Help" "press:Send Feedback" "type:The week view could show totals." "press:Submit") ;;
  settings-toast-gone) steps=("press:About" "press:Check for Updates" "wait:6") ;;  # once its toast has gone
  *) steps=() ;;
esac
for _ in $(seq "$tour_steps"); do steps+=("press:Next →"); done
for step in "${steps[@]}"; do
  sleep 0.7
  case "$step" in
    press:*) "$build/tovra-ui-press" "${step#press:}" >>"$app_log" 2>&1 || fail "\"${step#press:}\" could not be pressed" ;;
    type:*) xdotool type --delay 15 -- "${step#type:}" ;;
    key:*) xdotool key "${step#key:}" ;;
    wait:*) sleep "${step#wait:}" ;;
  esac
done
# The time grid opens at the current time; the picture shows the demo day's working hours instead: the
# wheel over the grid, to the top and then down to about 8 AM. A faked clock chose the time to show.
if { [ "$screen" = calendar-day ] || [ "$screen" = calendar-week ]; } && [ -z "${TOVRA_SHOT_FAKETIME:-}" ]; then
  sleep 0.5
  width=$(xwininfo -id "$id" | sed -n "s/.*Width: *//p")
  xdotool mousemove --window "$id" $((width / 2)) $((height / 2))
  xdotool click --repeat 40 --delay 10 4
  xdotool click --repeat 7 --delay 30 5
  xdotool mousemove 1919 1079
fi

# 5. Settle, then the picture.
sleep 1.5
grab "$file"
rm -f "${file%.png}.failed.png"
echo "$file"
