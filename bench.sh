#!/usr/bin/env bash
# Measures the tutor against the bare toolkit and prints one line per
# figure:
#
#   figure NAME zorvanta=… floor=… ratio=… goal=…
#
# A figure over its goal ends in "OVER", and the script then exits with
# status 1. Ratios are of two things measured in the same run, so that a busy
# machine slows both; the few goals that are a time in themselves (a right key
# done within one frame) are compared in milliseconds and say so.
#
#   ./bench.sh [BENCHMARK OPTIONS...]      e.g. ./bench.sh --benchmark_filter=drill
#
# 1. Installs what is missing (tools/install-deps.sh) and builds Release with
#    the benchmarks (-DZV_BENCH=ON) in build/bench.
# 2. The drawing alone: the Google Benchmark suite (bench/program_bench.cpp)
#    on the toolkit's offscreen screen, repeated; the 4K key and paint
#    against the small ones: RESULTS/benchmarks.json.
# 3. Under a private Xvfb without a window manager, in interleaved rounds:
#    start to the first window and the memory once it is up, for the tutor,
#    the floor (bench/floor.cpp: a bare toolkit widget that changes one pixel
#    on a key) and the typing tutors klavaro and tuxtype where they are
#    installed (they are not installed for this).
# 4. In the real windows of the tutor and the floor, in interleaved runs
#    (bench/window_bench.cpp): the redraw after a resize to each size, the
#    memory at each size, and keys sent with XTEST timed to their damage on
#    the screen: wrong keys in the home-row drill with the hand shown (the
#    floor: any key), and right keys, which move the hand on. Latency is
#    from the key event to the first damage of the window, "done" the last
#    damage before 100 ms of quiet; CPU per key is the program's own, press
#    and release together.
#
# Environment: ZV_BENCH_BUILD (build folder, default build/bench),
# ZV_BENCH_REPETITIONS (Google Benchmark repetitions, default 5),
# ZV_STARTUP_RUNS (start-up rounds, default 7), ZV_WINDOW_RUNS (window runs
# of each program, default 2), ZV_WINDOW_KEYS (wrong keys per size and run,
# default 30), ZV_STARTUP_SETTLE_MS (wait before memory is read, default
# 1000). RESULTS is the build folder's results/: every sample in
# samples.txt, the figures in figures.txt.
set -euo pipefail

root=$(cd "$(dirname "$0")" && pwd)
build=${ZV_BENCH_BUILD:-$root/build/bench}
repetitions=${ZV_BENCH_REPETITIONS:-5}
start_rounds=${ZV_STARTUP_RUNS:-7}
window_runs=${ZV_WINDOW_RUNS:-2}
window_keys=${ZV_WINDOW_KEYS:-30}
settle_ms=${ZV_STARTUP_SETTLE_MS:-1000}
results=$build/results

# ---- 1. Packages and the build -------------------------------------------

ZV_EXTRA_PACKAGES="xvfb dbus ${ZV_EXTRA_PACKAGES:-}" \
  "$root/tools/install-deps.sh"
mkdir -p "$results"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZV_BENCH=ON -DZV_TESTS=OFF &&
  cmake --build "$build" -j"$(nproc)" --target zorvanta zorvanta-bench zorvanta-first-window \
    zorvanta-window-bench zorvanta-floor; } >"$results/build.log" 2>&1; then
  tail -n 40 "$results/build.log" >&2
  echo "bench.sh: the build failed (whole log: $results/build.log)" >&2
  exit 1
fi
samples=$results/samples.txt
figures=$results/figures.txt
: >"$samples"
: >"$figures"

# ---- 2. The drawing alone ---------------------------------------------------

echo "== the drawing alone, offscreen (medians of $repetitions repetitions)"
# (The offscreen screen's note about size hints is left out.)
"$build/bench/zorvanta-bench" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
  --benchmark_out="$results/benchmarks.json" --benchmark_out_format=json "$@" 2>&1 |
  grep -v propagateSizeHints | tee "$results/benchmarks.txt"
# The suite prints its own ratios as figure lines.
grep '^figure ' "$results/benchmarks.txt" >>"$figures" || true

# ---- 3. The private display -------------------------------------------------

work=$(mktemp -d)
xvfb_pid=""
bus_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if [ -n "$bus_pid" ]; then kill "$bus_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Large enough for a 3840 x 2160 client area under the menu bar. Xvfb picks
# a free display number itself and writes it once it is ready.
Xvfb -displayfd 3 -screen 0 3840x2400x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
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

names=(zorvanta floor)
commands=("$build/app/zorvanta" "$build/bench/zorvanta-floor")
for peer in klavaro tuxtype; do
  path=$(command -v "$peer" || true)
  [ -z "$path" ] && [ -x "/usr/games/$peer" ] && path=/usr/games/$peer
  if [ -n "$path" ]; then
    names+=("$peer")
    commands+=("$path")
  fi
done

# Runs a command as a new user's first start: a home, settings and runtime
# folder of its own. The tutor's settings file, when given, is put in place
# first.
as_new_user() {
  local settings=$1
  shift
  local home
  home=$(mktemp -d "$work/home.XXXXXX")
  if [ -n "$settings" ]; then
    mkdir -p "$home/.config/zorvanta"
    printf '%b' "$settings" >"$home/.config/zorvanta/ZORVAN.INI"
  fi
  env DISPLAY="$display" DBUS_SESSION_BUS_ADDRESS="$bus_address" HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home" "$@" \
    2>>"$work/programs.log" </dev/null || true
  rm -rf "$home"
}

field() { sed -E "s/.*\"$1\": (-?[0-9.]+).*/\1/"; }

echo
echo "== start to the first window on Xvfb $display ($start_rounds rounds: ${names[*]})"
for ((round = 1; round <= start_rounds; round++)); do
  for i in "${!names[@]}"; do
    line=$(as_new_user "" "$build/bench/zorvanta-first-window" "$settle_ms" "${commands[$i]}")
    ms=$(echo "$line" | field first_window_ms)
    rss=$(echo "$line" | field rss_kib)
    if [ -n "$ms" ] && [ "$ms" != -1 ]; then
      echo "${names[$i]} - first_window_ms $ms" >>"$samples"
      echo "${names[$i]} - start_rss_kib $rss" >>"$samples"
    fi
  done
done

# ---- 4. The real windows ----------------------------------------------------

sizes=640x480,1920x1080,3840x2160
# Step 1 opened and sound off: the start shows the resume screen, whose key
# enters the home-row introduction, whose Space starts the drill with the
# key to press coloured and the hand on it. Letters and digits only, so the
# home row's keys are A to L; the upper row's keys never match there.
drill_settings='[nobody]\nStep=1\nSound=off\nSymbol=off\n'
window_run() {
  local name=$1
  case $name in
    zorvanta)
      as_new_user "$drill_settings" "$build/bench/zorvanta-window-bench" --sizes "$sizes" --resizes 5 \
        --prelude "space space" --wrong "q w e r t y u i o p" --wrong-keys "$window_keys" \
        --try "a s d f g h j k l" --right-keys 8 --right-sizes 1920x1080,3840x2160 --settle-ms "$settle_ms" \
        -- "$build/app/zorvanta"
      ;;
    floor)
      as_new_user "" "$build/bench/zorvanta-window-bench" --sizes "$sizes" --resizes 5 --wrong "q w e r t y u i o p" \
        --wrong-keys "$window_keys" --settle-ms "$settle_ms" -- "$build/bench/zorvanta-floor"
      ;;
  esac
}

echo "== the real windows at $sizes ($window_runs runs each, interleaved)"
for ((run = 1; run <= window_runs; run++)); do
  for name in zorvanta floor; do
    window_run "$name" | sed "s/^/$name /" >>"$samples"
  done
done

# ---- 5. Figures -------------------------------------------------------------

# The median of the samples of a program, a size ("-" for the start) and a
# metric; responses without damage (-1) are left out. Blank when there is
# none.
median() {
  awk -v p="$1" -v s="$2" -v m="$3" '$1 == p && $2 == s && $3 == m && $4 >= 0 { print $4 }' "$samples" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) exit; if (NR % 2) printf "%.3f\n", v[(NR + 1) / 2];
                              else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
largest() {
  awk -v p="$1" -v s="$2" -v m="$3" '$1 == p && $2 == s && $3 == m && $4 >= 0 { print $4 }' "$samples" | sort -g |
    tail -n 1
}

over=0
# figure NAME VALUE REFERENCE GOAL UNIT: VALUE / REFERENCE at most GOAL.
ratio_figure() {
  local name=$1 value=$2 reference=$3 goal=$4 unit=$5
  if [ -z "$value" ] || [ -z "$reference" ]; then
    echo "figure $name zorvanta=${value:-none} floor=${reference:-none} ratio=none goal=<=$goal NOT MEASURED" |
      tee -a "$figures"
    over=1
    return
  fi
  awk -v n="$name" -v a="$value" -v b="$reference" -v g="$goal" -v u="$unit" 'BEGIN {
    r = b > 0 ? a / b : 0
    printf "figure %s zorvanta=%.2f%s floor=%.2f%s ratio=%.2f goal=<=%s%s\n", n, a, u, b, u, r, g, (r <= g ? "" : " OVER")
    exit !(r <= g) }' | tee -a "$figures" || over=1
}
# figure NAME VALUE GOAL_MS: a time in itself, at most GOAL_MS.
time_figure() {
  local name=$1 value=$2 goal=$3
  if [ -z "$value" ]; then
    echo "figure $name zorvanta=none floor=- ratio=- goal=<=${goal}ms NOT MEASURED" | tee -a "$figures"
    over=1
    return
  fi
  awk -v n="$name" -v a="$value" -v g="$goal" 'BEGIN {
    printf "figure %s zorvanta=%.2fms floor=- ratio=- goal=<=%sms%s\n", n, a, g, (a <= g ? "" : " OVER")
    exit !(a <= g) }' | tee -a "$figures" || over=1
}
mib() { [ -n "$1" ] && awk -v k="$1" 'BEGIN { printf "%.1f\n", k / 1024 }'; }

small=640x480
hd=1920x1080
uhd=3840x2160
frame_ms=16.7 # one frame at 60 Hz

echo
echo "== figures (medians; raw samples in $samples)"
ratio_figure cpu_per_key_640x480 "$(median zorvanta $small wrong_cpu_ms)" "$(median floor $small wrong_cpu_ms)" 1.3 ms
# The 4K key against the tutor's own small one.
ratio_figure cpu_per_key_3840x2160_vs_640x480 "$(median zorvanta $uhd wrong_cpu_ms)" \
  "$(median zorvanta $small wrong_cpu_ms)" 1.2 ms
time_figure right_key_done_1920x1080 "$(median zorvanta $hd right_down_done_ms)" 8
time_figure right_key_done_3840x2160 "$(median zorvanta $uhd right_down_done_ms)" 16
# Every round, not the median.
time_figure wrong_key_release_done_3840x2160_slowest "$(largest zorvanta $uhd wrong_up_done_ms)" "$frame_ms"
ratio_figure resize_redraw_1920x1080 "$(median zorvanta $hd resize_done_ms)" "$(median floor $hd resize_done_ms)" 1.2 ms
ratio_figure resize_redraw_3840x2160 "$(median zorvanta $uhd resize_done_ms)" "$(median floor $uhd resize_done_ms)" 1.2 ms
ratio_figure first_window "$(median zorvanta - first_window_ms)" "$(median floor - first_window_ms)" 1.35 ms
for peer in "${names[@]:2}"; do
  ratio_figure "first_window_vs_$peer" "$(median zorvanta - first_window_ms)" "$(median "$peer" - first_window_ms)" 1.0 ms
done
ratio_figure memory_640x480 "$(mib "$(median zorvanta $small rss_kib)")" "$(mib "$(median floor $small rss_kib)")" 1.3 MiB
# From 640 x 480 to 4K the floor grows by its one backing store. The tutor
# may grow by the buffers it must have: its client image, the toolkit's
# backing store and the keyboard snapshot (15 key widths by 8 rows).
growth() {
  local big small_rss
  big=$(median "$1" $uhd rss_kib)
  small_rss=$(median "$1" $small rss_kib)
  [ -n "$big" ] && [ -n "$small_rss" ] && mib "$(awk -v a="$big" -v b="$small_rss" 'BEGIN { print a - b }')"
}
snapshot_share=$(awk 'BEGIN { w = 3840; h = 2160; printf "%.2f\n", 15 * int(w / 17) * 8 * int(h / 12) / (w * h) }')
buffers=$(awk -v s="$snapshot_share" 'BEGIN { printf "%.2f\n", 2 + s }')
ratio_figure memory_growth_640x480_to_3840x2160 "$(growth zorvanta)" "$(growth floor)" "$buffers" MiB

echo
echo "other medians:"
for name in zorvanta floor; do
  for at in $small $hd $uhd; do
    printf '  %-9s %-10s key shows %s ms, key-up shows %s ms, done %s / %s ms, memory %s MiB\n' "$name" "$at" \
      "$(median $name "$at" wrong_down_first_ms)" "$(median $name "$at" wrong_up_first_ms)" \
      "$(median $name "$at" wrong_down_done_ms)" "$(median $name "$at" wrong_up_done_ms)" \
      "$(mib "$(median $name "$at" rss_kib)")"
  done
done
for peer in "${names[@]:2}"; do
  echo "  $peer: first window $(median "$peer" - first_window_ms) ms, memory $(mib "$(median "$peer" - start_rss_kib)") MiB"
done
if [ -s "$work/programs.log" ]; then
  echo "the programs' last output:"
  tail -n 5 "$work/programs.log"
fi
echo
echo "kept: $samples, $figures, $results/benchmarks.json"
if grep -q ' OVER$\| NOT MEASURED$' "$figures"; then over=1; fi
exit "$over"
