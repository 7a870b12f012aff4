#!/usr/bin/env bash
# Runs every benchmark of a release build and prints one table: the Google
# Benchmark micro-benchmarks (core, physics, render, audio), then one row per
# scenario script in scripts/scenarios/ (the real program, --headless --stats).
#   scripts/bench.sh [BUILD_DIR] [extra Google Benchmark flags]
# Environment: VT_BENCH_FILTER (a Google Benchmark filter for the micro rows),
# VT_SCENARIOS (a pattern of scenario names, default all), VT_SCENARIO_RUNS
# (runs per scenario, the median run is shown; default 3), VT_BENCH_RAW (a file
# to keep the raw Google Benchmark JSON in).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-release}"; shift || true
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
if [ ! -x "$build/vt_bench" ] || [ ! -x "$build/vantorel" ]; then
  echo "no $build/vt_bench or $build/vantorel: build with 'cmake --preset release && cmake --build --preset release'" >&2
  exit 1
fi
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
rows="$tmp/rows.tsv"
: > "$rows"

load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
echo "micro-benchmarks..." >&2
# A benchmark that cannot run here (say, a scene without a start button yet)
# shows as an ERROR row; the table is still printed.
"$build/vt_bench" --benchmark_filter="${VT_BENCH_FILTER:-.}" --benchmark_out="$tmp/micro.json" \
  --benchmark_out_format=json "$@" > "$tmp/micro.txt" 2>&1 || true
if ! python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$tmp/micro.json" 2>/dev/null; then
  if grep -q '^Failed to match any benchmarks' "$tmp/micro.txt"; then
    echo "no micro-benchmark matches VT_BENCH_FILTER='${VT_BENCH_FILTER:-}': scenarios only" >&2
    echo '{"benchmarks": []}' > "$tmp/micro.json"
  else
    cat "$tmp/micro.txt" >&2
    exit 1
  fi
fi
[ -n "${VT_BENCH_RAW:-}" ] && cp "$tmp/micro.json" "$VT_BENCH_RAW"

# The memory floor, once for every scenario row: a GL program with nothing of
# ours, offscreen and in a window (scripts/scenarios/bare_gl.bash).
source scripts/scenarios/bare_gl.bash
if [ "${VT_SCENARIOS:-*}" != none ]; then
  echo "bare GL program..." >&2
  VT_BARE_GL_MB="$(vt_bare_gl_mb "$build" headless)"
  export VT_BARE_GL_MB
  printf 'floor\tbare_gl_program\t-\t-\t-\tMB\t\trss_peak_mb=%s (offscreen, median of 3)\n' "$VT_BARE_GL_MB" >> "$rows"
  if command -v xvfb-run >/dev/null && [[ window_pacing == ${VT_SCENARIOS:-*} ]]; then
    VT_BARE_GL_WINDOW_MB="$(vt_bare_gl_mb "$build" window)"
    export VT_BARE_GL_WINDOW_MB
    printf 'floor\tbare_gl_program_window\t-\t-\t-\tMB\t\trss_peak_mb=%s (Xvfb window, median of 3)\n' \
      "$VT_BARE_GL_WINDOW_MB" >> "$rows"
  fi
fi

for s in scripts/scenarios/*.sh; do
  name="$(basename "$s" .sh)"
  [ "$name" = lib ] && continue
  [[ "$name" == ${VT_SCENARIOS:-*} ]] || continue
  echo "scenario $name..." >&2
  if ! bash "$s" "$build" >> "$rows" 2> "$tmp/$name.err"; then
    printf 'scenario\t%s\t-\t-\t-\t-\tFAILED\t%s\n' "$name" "$(tail -n 1 "$tmp/$name.err")" >> "$rows"
  fi
done

python3 scripts/bench_table.py "$tmp/micro.json" "$rows"
echo
echo "machine: $(nproc) cores; LP_NUM_THREADS ${LP_NUM_THREADS:-not set (the program picks)};" \
  "load average (1, 5, 15 min) before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)"
