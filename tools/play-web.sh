#!/usr/bin/env bash
# play-web.sh [--port N]: builds the browser page (installing Emscripten first when it is
# missing) and serves it on http://127.0.0.1:N/ (8022 unless told) until Ctrl+C. ./play --web
# runs this. The page is build/web/page/: static files any web server can host.
set -euo pipefail
cd "$(dirname "$0")/.."
port=8022
if [ "${1:-}" = --port ] && [ -n "${2:-}" ]; then
  port=$2
elif [ $# -gt 0 ]; then
  echo "usage: ./play --web [--port N]" >&2
  exit 64
fi
tools/install-build-deps.sh --web

log=build/play-web-build.log
mkdir -p build
: >"$log"
build_stage() {  # build_stage WHAT COMMAND...: one line of progress, the output in the log
  echo "$1..." >&2
  shift
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "The build failed; the whole log is in $log." >&2
    exit 1
  fi
}
jobs=$(nproc 2>/dev/null || echo 2)
# The page's build runs two native programs: the console font's converter and the data kit.
build_stage "Building the native tools" cmake --preset default
build_stage "Building the native tools (the font converter and the data kit)" \
  cmake --build --preset default -j "$jobs" --target tipsnake-font-from-pcf tipsnake-kit
build_stage "Configuring the page's build" cmake --preset web
build_stage "Building the page (the first time takes a few minutes)" cmake --build --preset web -j "$jobs"
echo "Serving the page on http://127.0.0.1:$port/ (Ctrl+C ends it)" >&2
exec python3 -m http.server --bind 127.0.0.1 --directory build/web/page "$port"
