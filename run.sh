#!/usr/bin/env bash
# Builds the tutor (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "zorvanta: no graphical session (DISPLAY and WAYLAND_DISPLAY are unset); run it from a desktop session" >&2
  exit 1
fi
tools/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZV_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target zorvanta >/dev/null
exec build/release/app/zorvanta "$@"
