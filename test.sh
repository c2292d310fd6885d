#!/usr/bin/env bash
# Builds the tutor and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")"
ZV_EXTRA_PACKAGES="desktop-file-utils appstream xvfb xauth clang libclang-rt-dev" tools/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_TESTS=ON >/dev/null
cmake --build build/test -j"$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build/test -j"$jobs" --output-on-failure
