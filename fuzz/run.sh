#!/usr/bin/env bash
# Builds the program fuzzer with clang (AddressSanitizer, UndefinedBehavior-
# Sanitizer, libFuzzer) and runs it for a bounded time.
#
#   fuzz/run.sh [SECONDS] [libFuzzer options...]
#
# SECONDS defaults to 60. The committed seeds (fuzz/corpus/) are read, never
# written: what the run finds goes into a corpus of its own in the build
# folder, which later runs go on from. ZV_FUZZ_JOBS (default: the number of
# cores, at most 2) runs that many fuzzing processes side by side. A fault
# ends the run with a non-zero status and leaves the input that shows it in
# build/fuzz/artifacts/; `build/fuzz/fuzz/program_fuzzer FILE` replays it
# (ZV_FUZZ_TRACE=1 prints the state after every event).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
build=${ZV_FUZZ_BUILD:-build/fuzz}
mkdir -p "$build"
build=$(cd "$build" && pwd)  # absolute: the fuzzer runs each input in a folder of its own
jobs=${ZV_FUZZ_JOBS:-$(($(nproc) < 2 ? $(nproc) : 2))}

echo "zorvanta: building the fuzzer with clang in $build"
CC=clang CXX=clang++ cmake -S . -B "$build" -DZV_FUZZ=ON -DZV_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target program_fuzzer >/dev/null

work_corpus="$build/corpus"
artifacts="$build/artifacts"
mkdir -p "$work_corpus" "$artifacts"
# libFuzzer keeps the files of its fork mode under TMPDIR; a folder of the
# run's own keeps them away from anything that tidies /tmp meanwhile.
export TMPDIR="$build/tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=1"
options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -max_len=4096
         -artifact_prefix="$artifacts/" -print_final_stats=1)
if [ "$jobs" -gt 1 ]; then options+=(-fork="$jobs"); fi

echo "zorvanta: fuzzing for $seconds s with $jobs process(es)"
status=0
"$build/fuzz/program_fuzzer" "${options[@]}" "$@" "$work_corpus" "$PWD/fuzz/corpus" >"$build/fuzz.log" 2>&1 || status=$?
# The last progress line (executions, coverage, corpus) and any fault.
grep -E '^#[0-9]+' "$build/fuzz.log" | tail -n 1 || true
grep -E 'Done [0-9]+ runs|INFO: exiting|ERROR|invariant broken|Test unit written|CRASH' "$build/fuzz.log" || true
if [ "$status" -ne 0 ]; then
  echo "zorvanta: the fuzzer found a fault (status $status); the log is $build/fuzz.log" >&2
  tail -n 60 "$build/fuzz.log" >&2
  exit "$status"
fi
echo "zorvanta: fuzzing found no fault"
