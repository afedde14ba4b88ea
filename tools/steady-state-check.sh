#!/usr/bin/env bash
# A whole-process check of a window left open all day (not a test: it prints figures to compare).
# The real program, signed in to the development backend's demo account with the demo data, dashboard
# open:
#   1. another window in front, nothing moving, for 60 s: the share of a core the program uses and how
#      often its main thread wakes (its voluntary switches in /proc/PID/task/PID/status); then, over 30 s
#      more under strace, those wake-ups split between the 5 s active-window sample (with what it sets
#      off) and the rest, which is the figure to hold below 2 a second;
#   2. the window in front again: its memory (RSS) before and after 500 section switches through the
#      navigation rail and 2,000 pointer moves over the timeline.
#
#   tools/steady-state-check.sh [BUILD_DIR]    (default build/run; a build without sanitizers, whose
#                                               allocator keeps freed memory, gives the figures that count)
#
# Needs the targets tovra, tovra_app, tovra-dev-backend and tovra-demo-seeder built in BUILD_DIR, and
# xdotool and xwininfo: apt-get install -y --no-install-recommends xdotool x11-utils iproute2
# It runs itself inside scripts/test-session.sh (throw-away HOME, private D-Bus and keyring, Xvfb and
# openbox) and a network namespace of its own, so that the backend's fixed port is free whatever else
# runs on the machine. Environment: CHECK_IDLE_SECONDS (60), CHECK_TRACE_SECONDS (30), CHECK_SWITCHES
# (500), CHECK_MOVES (2000), CHECK_TRACE=1 to list what wakes the idle main thread apart from the sample.
# The split needs strace (apt-get install -y strace); without it only the totals are printed.
# CHECK_MALLOC=1 (needs gdb) adds the allocator's bytes in use beside the RSS; CHECK_HEAP=FILE records
# the switches and moves with heaptrack -p (needs heaptrack and gdb).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/run}")
for f in tovra tovra-dev-backend tovra-demo-seeder; do
  [ -x "$build/$f" ] || { echo "steady-state-check: $build/$f is missing; build it first" >&2; exit 2; }
done

if [ -z "${TOVRA_STEADY_CHECK_INSIDE:-}" ]; then
  export TOVRA_STEADY_CHECK_INSIDE=1
  exec unshare --map-root-user --net bash -c 'ip link set lo up && exec scripts/test-session.sh "$@"' \
    bash "$0" "$build"
fi

idle_seconds=${CHECK_IDLE_SECONDS:-60}
trace_seconds=${CHECK_TRACE_SECONDS:-30}
switches=${CHECK_SWITCHES:-500}
moves=${CHECK_MOVES:-2000}
port=54321  # the address the app is built to reach
scratch=$(mktemp -d "$HOME/steady-XXXXXX")
backend_log="$scratch/backend.log" app_log="$scratch/app.log"
backend_pid="" app_pid="" front_pid="" id=""
cleanup() {
  local pid
  for pid in $front_pid $app_pid $backend_pid; do
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
  return 0
}
trap cleanup EXIT
fail() {
  echo "steady-state-check: $*" >&2
  for log in "$backend_log" "$app_log"; do
    [ -s "$log" ] && { echo "--- $(basename "$log")" >&2; grep -v "password" "$log" | tail -20 >&2; }
  done
  exit 1
}

# The backend with the demo account.
"$build/tovra-dev-backend" --seed-demo --db "$scratch/dev-backend.sqlite" --port "$port" >"$backend_log" 2>&1 &
backend_pid=$!
account=""
for _ in $(seq 100); do
  account=$(sed -n 's/^Demo account: \([^ ]*\)  *password: \(.*\)$/\1 \2/p' "$backend_log")
  [ -n "$account" ] && break
  sleep 0.1
done
[ -n "$account" ] || fail "the development backend did not start"
read -r email password <<<"$account"

# Preferences as after the first run, every tour done.
support="${XDG_DATA_HOME:-$HOME/.local/share}/io.tovra"
mkdir -p "$support" && chmod 700 "$support"
(
  umask 077
  cat >"$support/preferences.json" <<EOF
{"has_completed_onboarding":true,"has_completed_tour":true,"has_completed_tour_preferences":true,\
"has_completed_tour_integrations":true,"has_completed_tour_calendar":true,"has_completed_tour_categories":true,\
"has_completed_tour_reports":true,"desktop_theme_platform":"linux","desktop_theme_mode":"light","selected_language":"en"}
EOF
)

start_app() {
  TOVRA_TEST_MODE=1 "$build/tovra" >>"$app_log" 2>&1 &
  app_pid=$!
  id=$(timeout 60 xdotool search --sync --onlyvisible --name "^Tovra$" | head -1) || true
  [ -n "$id" ] || fail "the app's window did not appear"
  xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
  xdotool mousemove 1919 1079
}

# Signed in once by typing, so that the session is in the keyring; the demo data written while the app
# is down; then the start that is measured, signed in from the keyring.
start_app
sleep 2
xdotool type --delay 15 -- "$email"
xdotool key Return
sleep 0.3
xdotool type --delay 15 -- "$password"
xdotool key Return
for _ in $(seq 150); do
  grep -q "^POST /auth/v1/token 200" "$backend_log" && break
  sleep 0.1
done
grep -q "^POST /auth/v1/token 200" "$backend_log" || fail "the demo sign-in did not reach the backend"
sleep 2
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
user_id=$(curl -s -X POST "http://127.0.0.1:$port/auth/v1/token?grant_type=password" \
  -H "Content-Type: application/json" --data-binary @- <<<"{\"email\":\"$email\",\"password\":\"$password\"}" |
  python3 -c 'import json, sys; print(json.load(sys.stdin)["user"]["id"])') || fail "the demo account's id could not be read"
unset password account
"$build/tovra-demo-seeder" --dir "$support" --user-id "$user_id" >>"$app_log" 2>&1 || fail "the demo seeder failed"
seen=$(wc -l <"$backend_log")
start_app
for _ in $(seq 150); do
  tail -n "+$((seen + 1))" "$backend_log" | grep -q "^GET /rest/v1/[^ ]* 200$" && break
  sleep 0.1
done
sleep 5  # the first data drawn, the start's own work done

ticks=$(getconf CLK_TCK)
# The process's CPU time, threads that ended included, in ticks: over 60 s one tick is 0.017 % of a core.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
# A wake-up is a voluntary switch: the thread slept and was woken (the scheduler's count of runs would
# add preemptions, many on a busy machine).
main_switches() { awk '/^voluntary_ctxt_switches:/ { print $2 }' "/proc/$app_pid/task/$app_pid/status"; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status"; }
# CHECK_MALLOC=1: the bytes the allocator has handed out and not had back (malloc_stats through gdb,
# printed on the app's stderr), to tell memory still held from memory freed but kept by the allocator.
malloc_in_use_kb() {
  [ -n "${CHECK_MALLOC:-}" ] || { echo "?"; return; }
  local before
  before=$(wc -l <"$app_log")
  gdb -p "$app_pid" -batch -ex 'call (void) malloc_stats()' >/dev/null 2>&1 || true
  tail -n "+$((before + 1))" "$app_log" | awk '/^Total/ { total = 1 } total && /in use bytes/ { print int($NF / 1024); exit }'
}

# 1. Another window in front of the whole screen, nothing moving.
xmessage -geometry 1920x1080+0+0 "in front" &
front_pid=$!
front=$(timeout 10 xdotool search --sync --onlyvisible --pid "$front_pid" | head -1) || true
[ -n "$front" ] && xdotool windowactivate --sync "$front" 2>/dev/null
# The start's uploads and pulls over, and the watch for a rule for the window in front (a look every
# 5 s, 23 at most): nothing asked of the backend for 10 s, 4 minutes at most.
quiet=0
for _ in $(seq 240); do
  lines=$(wc -l <"$backend_log")
  sleep 1
  if [ "$(wc -l <"$backend_log")" = "$lines" ]; then quiet=$((quiet + 1)); else quiet=0; fi
  [ "$quiet" -ge 10 ] && break
done
t0=$(cpu_ticks) r0=$(main_switches) w0=$(date +%s.%N) b0=$(wc -l <"$backend_log")
sleep "$idle_seconds"
t1=$(cpu_ticks) r1=$(main_switches) w1=$(date +%s.%N)
echo "requests to the backend meanwhile: $(($(wc -l <"$backend_log") - b0))"
tail -n "+$((b0 + 1))" "$backend_log" | sed 's/?.*//' | sort | uniq -c | sort -rn | head -5
# The main thread's wake-ups split between the sample and the rest, from its blocking calls traced over
# more seconds (tracing slows the thread, so the CPU figure above is taken without it). The sample's
# share: each burst of the probe's X round trips (single-descriptor waits on its own connection), from
# the loop's wake-up that started it until the loop next sleeps for 200 ms, so the session and database
# work the sample sets off counts with it. CHECK_TRACE=1 also lists what woke the rest, by descriptor.
if command -v strace >/dev/null; then
  voluntary0=$(main_switches)
  timeout "$trace_seconds" strace -q -ttt -T -p "$app_pid" -e trace=poll,ppoll,futex -o "$scratch/wake.trace" || true
  voluntary1=$(main_switches)
  python3 - "$scratch/wake.trace" "$trace_seconds" "$app_pid" "${CHECK_TRACE:-}" <<'PY'
import collections, os, re, sys
path, seconds, pid, listing = sys.argv[1], float(sys.argv[2]), sys.argv[3], sys.argv[4]
line_re = re.compile(r"^(\d+\.\d+) (poll|ppoll|futex)\((.*)\) += (.*) <(\d+\.\d+)>$")
calls = []  # (woke at, slept, fds polled, fds that woke it, single-descriptor wait on fd or None)
for line in open(path):
    m = line_re.match(line.strip())
    if not m:
        continue
    start, name, args, result, took = float(m[1]), m[2], m[3], m[4], float(m[5])
    if name == "futex":
        if "FUTEX_WAIT" not in args:
            continue
        calls.append((start + took, took, [], [], None))
        continue
    fds = [int(f) for f in re.findall(r"fd=(\d+), events", args)]
    timeout = args.rsplit(",", 1)[-1].strip()
    if timeout in ("0", "{tv_sec=0, tv_nsec=0}", "{tv_sec=0, tv_nsec=0}, NULL"):
        continue  # a look without waiting
    woke = [int(f) for f in re.findall(r"fd=(\d+), revents", result)]
    if woke and "POLLOUT" in result and "POLLIN" not in result.split("(", 1)[-1]:
        continue  # a wait to write (Xlib's before each request), over as soon as it starts
    single = fds[0] if len(fds) == 1 and timeout == "-1" else None
    calls.append((start + took, took, fds, woke, single))
waits = collections.Counter(c[4] for c in calls if c[4] is not None)
probe_fd = waits.most_common(1)[0][0] if waits else None
in_sample = [False] * len(calls)
i = 0
while i < len(calls):
    if probe_fd is None or calls[i][4] != probe_fd:
        i += 1
        continue
    # The loop's wake-up just before the first round trip (the sample's timer) starts the burst; every
    # wake-up after it while the loop never sleeps 200 ms belongs to it.
    begin = i - 1 if i > 0 and calls[i - 1][4] is None and calls[i][0] - calls[i - 1][0] < 0.05 else i
    j = i
    while j + 1 < len(calls) and calls[j + 1][1] < 0.2:
        j += 1
    for k in range(begin, j + 1):
        in_sample[k] = True
    i = j + 1
total = len(calls)
sample = sum(in_sample)
bursts = sum(1 for k in range(total) if in_sample[k] and (k == 0 or not in_sample[k - 1]))
print(f"main-thread wake-ups traced over {seconds:.0f} s: {total / seconds:.2f} a second; the sample's "
      f"({bursts} samples) {sample / seconds:.2f}, apart from the sample {(total - sample) / seconds:.2f}")
if listing:
    rest = collections.Counter()
    for k, c in enumerate(calls):
        if in_sample[k]:
            continue
        if not c[2]:
            rest["futex wait"] += 1
        elif not c[3]:
            rest["timeout"] += 1
        else:
            for fd in c[3]:
                try:
                    what = os.readlink(f"/proc/{pid}/fd/{fd}")
                except OSError:
                    what = "?"
                rest[f"fd {fd} {what}"] += 1
    print("  apart from the sample, woken by:")
    for what, count in rest.most_common(8):
        print(f"    {count} {what}")
PY
  echo "  (voluntary switches of the main thread meanwhile, the tracer's stops included: $((voluntary1 - voluntary0)))"
fi
kill -0 "$app_pid" 2>/dev/null || fail "the app ended while idle"
kill "$front_pid" 2>/dev/null || true
front_pid=""
python3 - "$t0" "$t1" "$r0" "$r1" "$w0" "$w1" "$ticks" <<'PY'
import sys
t0, t1, r0, r1 = map(int, sys.argv[1:5])
w0, w1, hz = float(sys.argv[5]), float(sys.argv[6]), int(sys.argv[7])
span = w1 - w0
print(f"idle {span:.0f} s, another window in front: CPU {100.0 * (t1 - t0) / hz / span:.3f} % of a core "
      f"(± {100.0 / hz / span:.3f}, one tick), main thread woke {(r1 - r0) / span:.2f} times a second")
PY

# 2. Memory across section switches and pointer moves.
xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
height=$(xwininfo -id "$id" | sed -n "s/.*Height: *//p")
width=$(xwininfo -id "$id" | sed -n "s/.*Width: *//p")
# The rail's top items in 44-pixel slots below a 24-pixel inset: dashboard, reports, calendar,
# categories, integrations; the settings gear in the last slot.
rail=(46 90 134 178 222 $((height - 22)))
switch_to() { xdotool mousemove --window "$id" 26 "$1" click 1; }
hover_timeline() {
  # The timeline card spans the page's width below the page header.
  local i x
  for ((i = 0; i < $1; i++)); do
    x=$((120 + (i * 37) % (width - 200)))
    xdotool mousemove --window "$id" "$x" $((170 + (i % 5) * 12))
  done
}
for i in $(seq 12); do switch_to "${rail[$((i % 6))]}"; sleep 0.2; done
switch_to "${rail[0]}"
sleep 2
hover_timeline 100
sleep 2
m0=$(rss_kb) h0=$(malloc_in_use_kb)
# CHECK_HEAP=FILE: heaptrack from here to the app's end, for heaptrack_print FILE.zst --print-leaks (GLib's
# slice allocator keeps freed chunks, which heaptrack counts as leaked: weigh them against malloc in use).
if [ -n "${CHECK_HEAP:-}" ]; then
  heaptrack -o "$CHECK_HEAP" -p "$app_pid" >/dev/null 2>&1 &
  sleep 5
fi
for ((i = 1; i <= switches; i++)); do
  switch_to "${rail[$((i % 6))]}"
  sleep 0.05
done
switch_to "${rail[0]}"
sleep 2
m1=$(rss_kb) h1=$(malloc_in_use_kb)
hover_timeline "$moves"
xdotool mousemove 1919 1079
sleep 3
m2=$(rss_kb) h2=$(malloc_in_use_kb)
kill -0 "$app_pid" 2>/dev/null || fail "the app ended during the switches"
echo "RSS: $((m0 / 1024)) MB at the start, $((m1 / 1024)) MB after $switches section switches" \
  "(+$(((m1 - m0) / 1024)) MB), $((m2 / 1024)) MB after $moves pointer moves over the timeline" \
  "(+$(((m2 - m1) / 1024)) MB); growth $(((m2 - m0) / 1024)) MB"
if [ -n "${CHECK_MALLOC:-}" ]; then
  echo "malloc in use: $((h0 / 1024)) MB at the start, $((h1 / 1024)) MB after the switches," \
    "$((h2 / 1024)) MB after the pointer moves"
fi
