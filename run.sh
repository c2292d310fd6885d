#!/usr/bin/env bash
# Builds the tutor (Release) and starts it. Installs the Debian packages that
# are missing first (tools/install-deps.sh).
set -euo pipefail
# The tutor reads a words.txt of your own from the folder it starts in: it is
# started from the folder you ran this from.
start_dir=$PWD
cd "$(dirname "$0")"
repo=$PWD
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # The program's own line, so that there is one text to look up.
  echo "zorvanta: a graphical session is needed (DISPLAY or WAYLAND_DISPLAY is not set)" >&2
  exit 1
fi
# The Wayland plug-in lets the tutor run on a Wayland desktop without X.
ZV_EXTRA_PACKAGES="qt6-wayland" tools/install-deps.sh
echo "zorvanta: building (Release) in build/release" >&2
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZV_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target zorvanta >/dev/null
cd "$start_dir"
exec "$repo/build/release/app/zorvanta" "$@"
