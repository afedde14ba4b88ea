#!/usr/bin/env bash
# Installs what is missing, builds the sanitised test build and runs every test (unit, integration, ui)
# inside a private D-Bus session with an unlocked keyring, on Xvfb with openbox.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build=build/test
# Compiler cache hits across clones of the repository (CI builds a fresh clone each time).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVRA_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O0"
cmake --build "$build"

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
exec scripts/test-session.sh ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
