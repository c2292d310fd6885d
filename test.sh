#!/usr/bin/env bash
# Builds the tutor and runs the whole test suite headless, through ctest.
# Installs the Debian packages that are missing first (tools/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")"

# Beyond the build's own packages, the tests validate the desktop entry and
# the AppStream metadata and may start a real window under Xvfb.
ZV_EXTRA_PACKAGES="desktop-file-utils appstream xvfb xauth clang libclang-rt-dev" tools/install-deps.sh

jobs=$(nproc)
build=build/test
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_TESTS=ON)
# The benchmarks are built (not run) so that they keep compiling.
if [ -f bench/CMakeLists.txt ]; then options+=(-DZV_BENCH=ON); fi

echo "zorvanta: configuring and building in $build ($jobs jobs)"
cmake -S . -B "$build" "${options[@]}" >/dev/null
cmake --build "$build" -j"$jobs"

export QT_QPA_PLATFORM=offscreen
# Every test is its own ctest entry, so -j spreads them over the cores; the
# summary ("N% tests passed, M tests failed out of T") closes the output.
ctest --test-dir "$build" -j"$jobs" --output-on-failure --no-tests=error
