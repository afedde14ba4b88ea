#!/usr/bin/env bash
# run.sh MCP_SERVE WORK_DIR: installs the pinned MCP client into WORK_DIR (npm ci, its cache beside it,
# never in HOME), starts MCP_SERVE on a free port and runs check_endpoint.mjs against it.
set -euo pipefail
serve="$1"
work="$2"
here="$(cd "$(dirname "$0")" && pwd)"

command -v node >/dev/null || { echo "node is not installed (scripts/install-deps.sh installs it)"; exit 1; }
command -v npm >/dev/null || { echo "npm is not installed (scripts/install-deps.sh installs it)"; exit 1; }

mkdir -p "$work"
cp "$here/package.json" "$here/package-lock.json" "$here/check_endpoint.mjs" "$work/"
cd "$work"
npm ci --no-audit --no-fund --cache "$work/npm-cache" >/dev/null

output="$work/serve.out"
"$serve" --port 0 >"$output" 2>"$work/serve.err" &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true' EXIT
url=""
for _ in $(seq 1 120); do
  url="$(sed -n 's/^MCP endpoint //p' "$output")"
  [ -n "$url" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/serve.err"; exit 1; }
  sleep 0.5
done
[ -n "$url" ] || { echo "the endpoint never came up"; cat "$work/serve.err"; exit 1; }
node check_endpoint.mjs "$url"
