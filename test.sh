#!/usr/bin/env bash
# Builds the tutor and runs the whole test suite headless, through ctest.
# Installs the Debian packages that are missing first (tools/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")"

# Beyond the build's own packages, the tests validate the desktop entry and
# the AppStream metadata and may start a real window under Xvfb (typed on
# with xdotool) under a window manager, and check the Debian package with
# lintian, and read the export's times in named time zones (tzdata). The
# suite runs a second time under the Japanese locale; the locale tests start
# copies of themselves under English and Japanese ones.
ZV_EXTRA_PACKAGES="desktop-file-utils appstream xvfb xauth xdotool x11-utils openbox lintian clang libclang-rt-dev tzdata" \
  ZV_LOCALES="ja_JP.UTF-8 en_US.UTF-8" \
  tools/install-deps.sh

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
# Once more under the locale of the program's users: the toolkit names fonts,
# and formats some texts, after the locale.
echo "zorvanta: the suite once more under ja_JP.UTF-8"
LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 ctest --test-dir "$build" -j"$jobs" --output-on-failure --no-tests=error

# Robustness, unless ZV_SKIP_SANITIZERS=1 (a quicker run for developers):
# the fuzzer for a bounded time over its committed seeds (fuzz/run.sh), then
# the whole suite once more under AddressSanitizer and UndefinedBehavior-
# Sanitizer. LeakSanitizer skips only system libraries' leaks (fuzz/lsan.supp).
if [ "${ZV_SKIP_SANITIZERS:-0}" != 1 ]; then
  ZV_FUZZ_BUILD=build/test-fuzz fuzz/run.sh "${ZV_FUZZ_SECONDS:-90}"

  sanitize=build/test-sanitize
  echo "zorvanta: building with the sanitizers in $sanitize ($jobs jobs)"
  # -O1 and line tables only: a quicker build than -O2 -g on two cores,
  # with stack traces that still name the lines. GCC 12 at -O1 with the
  # sanitizers warns of uninitialised members inside libstdc++'s own regex
  # code (the help test's); the other builds keep that warning.
  cmake -S . -B "$sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG -Wno-maybe-uninitialized" \
    -DZV_TESTS=ON -DZV_SANITIZE=ON >/dev/null
  # The options are set before the build too: listing a test program's
  # tests (which the build does) starts the toolkit, whose font caches
  # LeakSanitizer would otherwise report.
  export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  cmake --build "$sanitize" -j"$jobs" >/dev/null
  ctest --test-dir "$sanitize" -j"$jobs" --output-on-failure --no-tests=error
fi
