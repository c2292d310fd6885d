#!/usr/bin/env bash
# Measures the tutor against a floor and prints one line per figure:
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
# The floor (bench/floor.cpp) is a toolkit program of the tutor's kind made
# as light as it can be: a main window with a menu bar of five Japanese
# titles, a line of Japanese text in IPA Gothic, and a 40 x 40 key with a
# legend repainted on every key press and release. The bare floor
# (bench/bare_floor.cpp: a widget that changes one pixel on a key press, no
# text, no menu bar) is measured beside it as a reference line, "bare".
#
# 1. Installs what is missing (tools/install-deps.sh; the typing tutors
#    klavaro and tuxtype as peers when Debian has them) and builds Release
#    with the benchmarks (-DZV_BENCH=ON) in build/bench.
# 2. The drawing alone: the Google Benchmark suite (bench/program_bench.cpp,
#    bench/records_bench.cpp) on the toolkit's offscreen screen, repeated;
#    the 4K key and paint against the small ones, the records and the
#    statistics window: RESULTS/benchmarks.json.
# 3. Under a private Xvfb without a window manager: start to the first
#    window and the memory 1 s after it, for the tutor, the floor, the bare
#    floor and the peers (tuxtype in a window, -w). Each program is started
#    once first, not counted (klavaro's first start on a new X server
#    probes the graphics); the rounds then start the programs in an order
#    turned by one each round.
# 4. In the real windows (bench/window_bench.cpp), in interleaved runs: the
#    redraw after a resize to each size, the memory at each size, and keys
#    sent with XTEST timed to their damage on the screen: wrong keys in the
#    home-row drill with the hand shown (the floors: any key), and right
#    keys, which move the hand on. Latency is from the key event to the first
#    damage of the window, "done" the last damage before 100 ms of quiet.
#    CPU per key is the program's own over 300 wrong keys at 25 a second,
#    press and release, timer work included, in every screen a learner
#    types in: the drill, the word game, the romaji and the kana course, and
#    the symbols and weak-key drills where the program has them. The pixels
#    a wrong key puts on the screen are the damage of its press and release.
#
# Pin the run to cores of its own on a shared machine, e.g.
# `taskset -c 8-11 ./bench.sh`: every program measured inherits them.
#
# Environment: ZV_BENCH_BUILD (build folder, default build/bench),
# ZV_BENCH_REPETITIONS (Google Benchmark repetitions, default 5),
# ZV_STARTUP_RUNS (start-up rounds, default 7), ZV_WINDOW_RUNS (window runs
# of each program, default 2), ZV_WINDOW_KEYS (wrong keys per size and run
# for the latency, default 30), ZV_RATE_KEYS (keys at the steady rate per
# size and run, default 300), ZV_STARTUP_SETTLE_MS (wait before memory is
# read, default 1000). RESULTS is the build folder's results/: every sample
# in samples.txt, the figures in figures.txt.
set -euo pipefail

root=$(cd "$(dirname "$0")" && pwd)
build=${ZV_BENCH_BUILD:-$root/build/bench}
repetitions=${ZV_BENCH_REPETITIONS:-5}
start_rounds=${ZV_STARTUP_RUNS:-7}
window_runs=${ZV_WINDOW_RUNS:-2}
window_keys=${ZV_WINDOW_KEYS:-30}
rate_keys=${ZV_RATE_KEYS:-300}
settle_ms=${ZV_STARTUP_SETTLE_MS:-1000}
results=$build/results

echo "floor: fair (menu bar, Japanese text, paint on press and release)"

# ---- 1. Packages and the build -------------------------------------------

ZV_EXTRA_PACKAGES="xvfb dbus ${ZV_EXTRA_PACKAGES:-}" \
  "$root/tools/install-deps.sh"
# The peers are measured where Debian has them; without them their figures
# say NOT MEASURED.
ZV_EXTRA_PACKAGES="klavaro tuxtype" "$root/tools/install-deps.sh" ||
  echo "bench.sh: the peers klavaro and tuxtype could not be installed" >&2
mkdir -p "$results"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZV_BENCH=ON -DZV_TESTS=OFF &&
  cmake --build "$build" -j"$(nproc)" --target zorvanta zorvanta-bench zorvanta-first-window \
    zorvanta-window-bench zorvanta-floor zorvanta-bare zorvanta-history; } >"$results/build.log" 2>&1; then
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
ZV_BENCH_CACHE="$build" "$build/bench/zorvanta-bench" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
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

# The programs of the start-up rounds: the tutor, the two floors and the
# peers that are installed. Each is started by start_command NAME.
names=(zorvanta floor bare)
peers=()
for peer in klavaro tuxtype; do
  if command -v "$peer" >/dev/null 2>&1 || [ -x "/usr/games/$peer" ]; then
    names+=("$peer")
    peers+=("$peer")
  fi
done
peer_path() { command -v "$1" 2>/dev/null || echo "/usr/games/$1"; }
start_command() {
  case $1 in
    zorvanta) echo "$build/app/zorvanta" ;;
    floor) echo "$build/bench/zorvanta-floor" ;;
    bare) echo "$build/bench/zorvanta-bare" ;;
    # A window as the others have, not the whole screen.
    tuxtype) echo "$(peer_path tuxtype) -w" ;;
    *) peer_path "$1" ;;
  esac
}

# Runs a command (or a function of this script) as a new user's first
# start: a home, settings and runtime folder of its own, and that home as
# the current folder. The tutor's settings file, when given, is put in
# place first, and the command named by $prepare, when set, is given the
# home to lay out.
as_new_user() {
  local settings=$1
  shift
  local home
  home=$(mktemp -d "$work/home.XXXXXX")
  if [ -n "$settings" ]; then
    mkdir -p "$home/.config/zorvanta"
    printf '%b' "$settings" >"$home/.config/zorvanta/ZORVAN.INI"
  fi
  if [ -n "${prepare:-}" ]; then "$prepare" "$home"; fi
  (cd "$home" && export DISPLAY="$display" DBUS_SESSION_BUS_ADDRESS="$bus_address" HOME="$home" \
    XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    XDG_RUNTIME_DIR="$home" && "$@" 2>>"$work/programs.log" </dev/null) || true
  rm -rf "$home"
}

field() { sed -E "s/.*\"$1\": (-?[0-9.]+).*/\1/"; }

first_window() {
  # shellcheck disable=SC2046 # the command and its options, split on blanks
  as_new_user "" "$build/bench/zorvanta-first-window" "$settle_ms" $(start_command "$1")
}

echo
echo "== start to the first window on Xvfb $display ($start_rounds rounds: ${names[*]})"
# One start of each first, not counted: the files each reads are then in
# the page cache for all alike, and klavaro's one-time probe of a new X
# server is behind it.
for name in "${names[@]}"; do first_window "$name" >/dev/null; done
count=${#names[@]}
for ((round = 0; round < start_rounds; round++)); do
  for ((j = 0; j < count; j++)); do
    name=${names[$(((round + j) % count))]}
    line=$(first_window "$name")
    ms=$(echo "$line" | field first_window_ms)
    rss=$(echo "$line" | field rss_kib)
    cpu=$(echo "$line" | field cpu_ms)
    if [ -n "$ms" ] && [ "$ms" != -1 ]; then
      echo "$name - first_window_ms $ms" >>"$samples"
      echo "$name - start_cpu_ms $cpu" >>"$samples"
      echo "$name - start_rss_kib $rss" >>"$samples"
    fi
  done
done

# ---- 4. The real windows ----------------------------------------------------

sizes=640x480,1920x1080,3840x2160
screen_sizes=640x480,1920x1080
# Step 1 opened and sound off: the start shows the resume screen, whose key
# enters the home-row introduction, whose Space starts the drill with the
# key to press coloured and the hand on it. Letters and digits only, so the
# home row's keys are A to L; the upper row's keys never match there.
drill_settings='[nobody]\nStep=1\nSound=off\nSymbol=off\n'
# Every step open: the resume screen's key enters the word game's
# introduction, and the menu reaches the Japanese course and the drills
# after it.
open_settings='[nobody]\nStep=5\nSound=off\nSymbol=off\n'

# The screens a learner types in beside the drill: NAME, the keys that
# reach it from the start, and the wrong keys pressed there. The game's
# words and the Japanese phrases (words-ja.txt, below) have no digits, and
# no kana of a digit key, so a digit is always a miss; letters never match
# a shifted symbol. F10 opens the ステップ menu, whose letters choose the
# items.
screens=("game|space space|1 2 3 4 5 6 7 8 9 0"
  "romaji|f10 r space|1 2 3 4 5 6 7 8 9 0"
  "kana|f10 k space|1 2 3 4 5 6 7 8 9 0")
program_has() { grep -rqF "$1" "$root"/resources "$root"/host "$root"/window "$root"/lessons 2>/dev/null; }
if program_has '記号の練習'; then screens+=("symbols|f10 y space|q w e r t y u i o p"); fi
# The weak-key drill types the weak keys of the history below (A, 0 and 9),
# their neighbours and the home row: 3 to 6 are none of them.
if program_has '苦手なキーの練習'; then screens+=("weak|f10 w space|3 4 5 6"); fi

# The Japanese phrases of the benchmark: typed without a digit in both
# methods (in kana input ち と し は き く ま の り are the home row's keys).
words_ja='知識\tちしき\n橋\tはし\n櫛\tくし\n海苔\tのり\n時\tとき\n島\tしま\n霧\tきり\n陸\tりく\n町\tまち\n'
screen_files() {
  printf '%b' "$words_ja" >"$1/words-ja.txt"
}
# The weak-key drill opens on a history of practice.
history_files() {
  screen_files "$1"
  mkdir -p "$1/.local/share/zorvanta"
  "$build/tools/zorvanta-history" --runs 200 --days 30 "$1/.local/share/zorvanta/records.sqlite3" >/dev/null
}

window_bench() {
  "$build/bench/zorvanta-window-bench" --rate-keys "$rate_keys" --settle-ms "$settle_ms" "$@"
}
window_run() {
  local name=$1
  case $name in
    zorvanta)
      as_new_user "$drill_settings" window_bench --sizes "$sizes" --resizes 5 \
        --prelude "space space" --wrong "q w e r t y u i o p" --wrong-keys "$window_keys" \
        --try "a s d f g h j k l" --right-keys 8 --right-sizes 1920x1080,3840x2160 -- "$build/app/zorvanta"
      ;;
    floor | bare)
      as_new_user "" window_bench --sizes "$sizes" --resizes 5 --wrong "q w e r t y u i o p" \
        --wrong-keys "$window_keys" -- "$(start_command "$name")"
      ;;
  esac
}
screen_run() {
  local screen=$1 prelude=$2 wrong=$3 files=screen_files
  [ "$screen" = weak ] && files=history_files
  prepare=$files as_new_user "$open_settings" window_bench --sizes "$screen_sizes" --resizes 0 \
    --prelude "$prelude" --wrong "$wrong" --wrong-keys 10 -- "$build/app/zorvanta"
}
screen_names=()
for entry in "${screens[@]}"; do screen_names+=("${entry%%|*}"); done
echo "== the real windows at $sizes and the screens ${screen_names[*]} at $screen_sizes" \
  "($window_runs runs each, interleaved)"
for ((run = 1; run <= window_runs; run++)); do
  for name in zorvanta floor bare; do
    # (Its first window, with settings, is not a new user's start.)
    window_run "$name" | sed -e "s/^- first_window_ms/- window_first_window_ms/" -e "s/^/$name /" >>"$samples"
  done
  for entry in "${screens[@]}"; do
    IFS='|' read -r screen prelude wrong <<<"$entry"
    screen_run "$screen" "$prelude" "$wrong" |
      sed -e "s/^- first_window_ms/- window_first_window_ms/" -e "s/^/zorvanta:$screen /" >>"$samples"
  done
done

# ---- 5. Figures -------------------------------------------------------------

# The median of the samples of a program, a size ("-" for the start) and a
# metric; responses without damage (-1) are left out. Blank when there is
# none.
values() {
  awk -v p="$1" -v s="$2" -v m="$3" '$1 == p && $2 == s && $3 == m && $4 >= 0 { print $4 }' "$samples" | sort -g
}
median() {
  values "$@" | awk '{ v[NR] = $1 } END { if (NR == 0) exit; if (NR % 2) printf "%.3f\n", v[(NR + 1) / 2];
                                          else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
smallest() { values "$@" | head -n 1; }
largest() { values "$@" | tail -n 1; }
# "median (min–max)" of the samples, each scaled by $4 and printed with $5.
spread() {
  values "$1" "$2" "$3" | awk -v k="${4:-1}" -v f="${5:-%.1f}" '{ v[NR] = $1 * k } END {
    if (NR == 0) { print "none"; exit }
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf f " (" f "-" f ", %d)\n", m, v[1], v[NR], NR }'
}

over=0
# figure NAME VALUE REFERENCE GOAL UNIT [below]: VALUE / REFERENCE at most
# GOAL, or under it when the sixth argument is "below".
ratio_figure() {
  local name=$1 value=$2 reference=$3 goal=$4 unit=$5 below=${6:-}
  local sign="<="
  [ "$below" = below ] && sign="<"
  if [ -z "$value" ] || [ -z "$reference" ]; then
    echo "figure $name zorvanta=${value:-none} floor=${reference:-none} ratio=none goal=$sign$goal NOT MEASURED" |
      tee -a "$figures"
    over=1
    return
  fi
  awk -v n="$name" -v a="$value" -v b="$reference" -v g="$goal" -v u="$unit" -v s="$sign" 'BEGIN {
    r = b > 0 ? a / b : 0
    ok = s == "<" ? r < g : r <= g
    printf "figure %s zorvanta=%.2f%s floor=%.2f%s ratio=%.2f goal=%s%s%s\n", n, a, u, b, u, r, s, g, (ok ? "" : " OVER")
    exit !ok }' | tee -a "$figures" || over=1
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
# CPU per key in every screen against the floor's at the same size.
for at in $small $hd; do
  ratio_figure "cpu_per_key_drill_$at" "$(median zorvanta "$at" rate_cpu_ms)" "$(median floor "$at" rate_cpu_ms)" 1.0 ms
  for screen in "${screen_names[@]}"; do
    ratio_figure "cpu_per_key_${screen}_$at" "$(median "zorvanta:$screen" "$at" rate_cpu_ms)" \
      "$(median floor "$at" rate_cpu_ms)" 1.0 ms
  done
done
# The 4K key against the tutor's own small one.
ratio_figure cpu_per_key_3840x2160_vs_640x480 "$(median zorvanta $uhd rate_cpu_ms)" \
  "$(median zorvanta $small rate_cpu_ms)" 1.2 ms
# What a wrong key puts on the screen in each screen against the drill,
# where it is the key alone.
for screen in "${screen_names[@]}"; do
  ratio_figure "wrong_key_pixels_${screen}_vs_drill" "$(median "zorvanta:$screen" $hd wrong_px)" \
    "$(median zorvanta $hd wrong_px)" 3 px
done
time_figure right_key_done_1920x1080 "$(median zorvanta $hd right_down_done_ms)" 8
time_figure right_key_done_3840x2160 "$(median zorvanta $uhd right_down_done_ms)" 16
# Every round, not the median.
time_figure wrong_key_release_done_3840x2160_slowest "$(largest zorvanta $uhd wrong_up_done_ms)" "$frame_ms"
ratio_figure resize_redraw_1920x1080 "$(median zorvanta $hd resize_done_ms)" "$(median floor $hd resize_done_ms)" 1.2 ms
ratio_figure resize_redraw_3840x2160 "$(median zorvanta $uhd resize_done_ms)" "$(median floor $uhd resize_done_ms)" 1.2 ms
ratio_figure first_window "$(median zorvanta - first_window_ms)" "$(median floor - first_window_ms)" 1.1 ms
for peer in "${peers[@]}"; do
  ratio_figure "first_window_vs_$peer" "$(median zorvanta - first_window_ms)" "$(median "$peer" - first_window_ms)" 0.9 ms
done
ratio_figure memory_at_first_window "$(mib "$(median zorvanta - start_rss_kib)")" \
  "$(mib "$(median floor - start_rss_kib)")" 1.1 MiB
for peer in "${peers[@]}"; do
  ratio_figure "memory_at_first_window_vs_$peer" "$(mib "$(median zorvanta - start_rss_kib)")" \
    "$(mib "$(median "$peer" - start_rss_kib)")" 1.0 MiB below
done
# From 640 x 480 to 1920 x 1080 the floor grows by its backing store.
growth() {
  local big small_rss
  big=$(median "$1" $hd rss_kib)
  small_rss=$(median "$1" $small rss_kib)
  [ -n "$big" ] && [ -n "$small_rss" ] && mib "$(awk -v a="$big" -v b="$small_rss" 'BEGIN { print a - b }')"
}
ratio_figure memory_growth_640x480_to_1920x1080 "$(growth zorvanta)" "$(growth floor)" 1.5 MiB

echo
echo "other figures, median (min-max, samples):"
for name in "${names[@]}"; do
  echo "  $name: first window $(spread "$name" - first_window_ms) ms, CPU by then" \
    "$(spread "$name" - start_cpu_ms) ms, memory $(spread "$name" - start_rss_kib 0.0009765625) MiB"
done
for name in zorvanta floor bare; do
  for at in $small $hd $uhd; do
    echo "  $name $at: CPU per key $(spread $name "$at" rate_cpu_ms 1 %.3f) ms," \
      "key shows $(median $name "$at" wrong_down_first_ms) ms, key-up shows $(median $name "$at" wrong_up_first_ms) ms," \
      "done $(median $name "$at" wrong_down_done_ms) / $(median $name "$at" wrong_up_done_ms) ms," \
      "resize $(median $name "$at" resize_done_ms) ms, memory $(mib "$(median $name "$at" rss_kib)") MiB," \
      "pixels per wrong key $(median $name "$at" wrong_px)"
  done
done
for screen in "${screen_names[@]}"; do
  for at in $small $hd; do
    echo "  $screen $at: CPU per key $(spread "zorvanta:$screen" "$at" rate_cpu_ms 1 %.3f) ms," \
      "key shows $(median "zorvanta:$screen" "$at" wrong_down_first_ms) ms," \
      "pixels per wrong key $(median "zorvanta:$screen" "$at" wrong_px)"
  done
done
if [ -s "$work/programs.log" ]; then
  echo "the programs' last output:"
  tail -n 5 "$work/programs.log"
fi
echo
echo "kept: $samples, $figures, $results/benchmarks.json"
if grep -q ' OVER$\| NOT MEASURED$' "$figures"; then over=1; fi
exit "$over"
