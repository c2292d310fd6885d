#!/usr/bin/env bash
# Runs the benchmarks and the start-up comparison, and keeps their JSON.
#
#   ./bench.sh [BENCHMARK OPTIONS...]      e.g. ./bench.sh --benchmark_filter=drill
#
# 1. Installs what is missing (tools/install-deps.sh), builds Release with
#    the benchmarks (-DZV_BENCH=ON) in build/bench.
# 2. The Google Benchmark suite (bench/program_bench.cpp), repeated, with
#    its medians against their budgets: RESULTS/benchmarks.json.
# 3. Start-up to the first window and the resident memory once it is up,
#    under a private Xvfb, for this program and two other typing tutors from
#    Debian (tuxtype, klavaro), in interleaved rounds; medians against the
#    budget: RESULTS/startup.json.
#
# Environment: ZV_BENCH_BUILD (build folder, default build/bench),
# ZV_BENCH_REPETITIONS (default 5), ZV_STARTUP_RUNS (rounds, default 7),
# ZV_STARTUP_SETTLE_MS (wait after the window before reading memory, default
# 1000). RESULTS is the build folder's results/.
set -euo pipefail

root=$(cd "$(dirname "$0")" && pwd)
build=${ZV_BENCH_BUILD:-$root/build/bench}
repetitions=${ZV_BENCH_REPETITIONS:-5}
rounds=${ZV_STARTUP_RUNS:-7}
settle_ms=${ZV_STARTUP_SETTLE_MS:-1000}
results=$build/results

startup_budget_ms=150
startup_budget_mib=50

# ---- 1. Packages and the build -------------------------------------------

ZV_EXTRA_PACKAGES="xvfb libxcb1-dev dbus tuxtype klavaro ${ZV_EXTRA_PACKAGES:-}" "$root/tools/install-deps.sh"
mkdir -p "$results"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZV_BENCH=ON &&
  cmake --build "$build" -j"$(nproc)" --target zorvanta zorvanta-bench zorvanta-first-window; } >"$results/build.log" 2>&1; then
  tail -n 40 "$results/build.log" >&2
  echo "bench.sh: the build failed (whole log: $results/build.log)" >&2
  exit 1
fi

# ---- 2. The benchmark suite -----------------------------------------------

echo "== benchmarks (medians of $repetitions repetitions)"
# (The offscreen screen's note about size hints is left out.)
"$build/bench/zorvanta-bench" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
  --benchmark_out="$results/benchmarks.json" --benchmark_out_format=json "$@" 2>&1 | grep -v propagateSizeHints

# ---- 3. Start-up, side by side ---------------------------------------------

work=$(mktemp -d)
xvfb_pid=""
bus_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if [ -n "$bus_pid" ]; then kill "$bus_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it once it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
if [ ! -s "$work/display" ]; then
  echo "bench.sh: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
display=":$(head -n 1 "$work/display")"

# A desktop session has a session bus; without one the toolkit's
# accessibility bridge spends start-up time looking for it. Every program
# measured gets the same private bus.
bus_address=""
if command -v dbus-daemon >/dev/null 2>&1; then
  bus_info=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null || true)
  bus_address=$(echo "$bus_info" | sed -n 1p)
  bus_pid=$(echo "$bus_info" | sed -n 2p)
fi

names=(zorvanta tuxtype klavaro)
commands=("$build/app/zorvanta" /usr/games/tuxtype "$(command -v klavaro || echo /usr/bin/klavaro)")

# One start with a home, settings and runtime folder of its own, as a new
# user's first start. Prints the stopwatch's JSON line.
start_once() {
  local home
  home=$(mktemp -d "$work/home.XXXXXX")
  env DISPLAY="$display" DBUS_SESSION_BUS_ADDRESS="$bus_address" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home" \
    "$build/bench/zorvanta-first-window" "$settle_ms" "$1" 2>>"$work/programs.log" </dev/null ||
    echo '{"first_window_ms": -1, "rss_kib": 0, "pss_kib": 0, "processes": 0}'
  rm -rf "$home"
}

field() { sed -E "s/.*\"$1\": (-?[0-9.]+).*/\1/"; }

# The median of the numbers on stdin, blank when there is none.
median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) exit; if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo
echo "== start-up to the first window on Xvfb $display ($rounds rounds, memory ${settle_ms} ms after it)"
for ((round = 1; round <= rounds; round++)); do
  for i in "${!names[@]}"; do
    line=$(start_once "${commands[$i]}")
    echo "${names[$i]} $line" >>"$work/runs.txt"
  done
done

json_list() { paste -sd, -; }
{
  printf '{\n  "display": "Xvfb 1280x1024x24",\n  "rounds": %d,\n  "settle_ms": %d,\n' "$rounds" "$settle_ms"
  printf '  "budget": {"first_window_ms": %d, "rss_mib": %d},\n  "programs": {\n' "$startup_budget_ms" "$startup_budget_mib"
  for i in "${!names[@]}"; do
    runs=$(grep "^${names[$i]} " "$work/runs.txt" | cut -d' ' -f2- | grep -v '"first_window_ms": -1' || true)
    ms=$(echo "$runs" | grep . | field first_window_ms || true)
    rss=$(echo "$runs" | grep . | field rss_kib | awk '{ printf "%.1f\n", $1 / 1024 }' || true)
    pss=$(echo "$runs" | grep . | field pss_kib | awk '{ printf "%.1f\n", $1 / 1024 }' || true)
    [ "$i" -gt 0 ] && printf ',\n'
    printf '    "%s": {"command": "%s", "started": %d,\n' "${names[$i]}" "${commands[$i]}" "$(echo "$ms" | grep -c . || true)"
    printf '      "first_window_ms": {"median": %s, "runs": [%s]},\n' "$(echo "$ms" | grep . | median || true)" "$(echo "$ms" | grep . | json_list || true)"
    printf '      "rss_mib": {"median": %s, "runs": [%s]},\n' "$(echo "$rss" | grep . | median || true)" "$(echo "$rss" | grep . | json_list || true)"
    printf '      "pss_mib": {"median": %s, "runs": [%s]}}' "$(echo "$pss" | grep . | median || true)" "$(echo "$pss" | grep . | json_list || true)"
  done
  printf '\n  }\n}\n'
} | sed -E 's/"median": ,/"median": null,/; s/"median": \}/"median": null}/' >"$results/startup.json"

printf '%-10s %20s %14s %14s\n' program "first window" "resident" "proportional"
for i in "${!names[@]}"; do
  runs=$(grep "^${names[$i]} " "$work/runs.txt" | cut -d' ' -f2- | grep -v '"first_window_ms": -1' || true)
  if [ -z "$runs" ]; then
    printf '%-10s %20s\n' "${names[$i]}" "did not start (see below)"
    continue
  fi
  ms=$(echo "$runs" | field first_window_ms | median)
  rss=$(echo "$runs" | field rss_kib | awk '{ printf "%.1f\n", $1 / 1024 }' | median)
  pss=$(echo "$runs" | field pss_kib | awk '{ printf "%.1f\n", $1 / 1024 }' | median)
  printf '%-10s %17s ms %10s MiB %10s MiB\n' "${names[$i]}" "$ms" "$rss" "$pss"
  echo "${names[$i]} $ms $rss" >>"$work/medians.txt"
done
printf '%-10s %17s ms %10s MiB\n' budget "$startup_budget_ms" "$startup_budget_mib"

if grep -q '^zorvanta ' "$work/medians.txt" 2>/dev/null; then
  read -r _ our_ms our_mib < <(grep '^zorvanta ' "$work/medians.txt")
  verdict() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }' && echo "$3" || echo "$4"; }
  echo "zorvanta against the budget: $(verdict "$our_ms" "$startup_budget_ms" "time within" "time OVER"), $(verdict "$our_mib" "$startup_budget_mib" "memory within" "memory OVER")"
  while read -r name ms mib; do
    [ "$name" = zorvanta ] && continue
    echo "zorvanta against $name: $(verdict "$our_ms" "$ms" faster slower), $(verdict "$our_mib" "$mib" lighter heavier)"
  done <"$work/medians.txt"
fi
if grep -q '"first_window_ms": -1' "$work/runs.txt"; then
  echo "some starts showed no window; the programs' output:"
  tail -n 20 "$work/programs.log"
fi

echo
echo "kept: $results/benchmarks.json"
echo "kept: $results/startup.json"
cat "$results/startup.json"
