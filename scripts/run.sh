#!/usr/bin/env bash
# Installs what is missing, builds the program, the app library and the local development backend (when
# needed), starts the backend on 127.0.0.1:54321 unless something already listens there, and starts Tovra.
# Arguments are passed on to the app. BUILD_DIR overrides the build directory (default build/run).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build=${BUILD_DIR:-build/run}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRA_BUILD_TESTS=OFF -DTOVRA_BUILD_BENCH=OFF
fi
cmake --build "$build" --target tovra tovra_app tovra-dev-backend tovra-demo-seeder tovra-ui-press

listening() { (exec 3<>/dev/tcp/127.0.0.1/54321) 2>/dev/null; }
backend_pid=""
if ! listening; then
  "$build/tovra-dev-backend" --port 54321 >"$build/dev-backend.log" 2>&1 &
  backend_pid=$!
  for _ in $(seq 50); do listening && break; sleep 0.1; done
  listening || { echo "the local development backend did not start; see $build/dev-backend.log" >&2; exit 1; }
fi

status=0
"$build/tovra" "$@" || status=$?
[ -n "$backend_pid" ] && kill "$backend_pid" 2>/dev/null
exit $status
