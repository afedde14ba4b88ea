#!/usr/bin/env bash
# Installs what is missing, builds the program and the app library (when needed) and starts Tovra.
# Arguments are passed on to the app. BUILD_DIR overrides the build directory (default build/run).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build=${BUILD_DIR:-build/run}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRA_BUILD_TESTS=OFF -DTOVRA_BUILD_BENCH=OFF
fi
cmake --build "$build" --target tovra
exec "$build/tovra" "$@"
