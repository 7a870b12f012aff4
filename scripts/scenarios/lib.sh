# shellcheck shell=bash
# Helpers for the scenario benchmarks. A scenario is a script in this folder,
# called by scripts/bench.sh with the build folder as $1, that prints exactly
# one row of the benchmark table (tab-separated):
#   scenario  NAME  P50  P99  MAX  UNIT  BUDGET  NOTES
# A scenario script is usually three lines:
#   #!/usr/bin/env bash
#   source "$(dirname "$0")/lib.sh"
#   vt_scenario knife_bot --p99 0.5 -- knife --bot --frames 9000
#
# vt_scenario NAME [checks] -- PROGRAM ARGS...
#   Runs build/vantorel --headless --fixed-dt 1/300 --stats with a fresh
#   preference store, empty settings and the given arguments, VT_SCENARIO_RUNS
#   times (default 3; the machine is shared and noisy), and prints the row of
#   the run with the median p99. The figures are whole frames (update, physics
#   and rendering offscreen, waiting for the rasteriser) after the first second
#   of the game clock. Checks (the BUDGET column says "ok" or what failed):
#     --p99 MS         p99 under MS
#     --hitch K        the slowest frame within K times p99 (default 2), or
#                      within 0.5 ms of it (frames far below a millisecond)
#     --rss MB         peak memory less a bare GL program's under MB (default
#                      100; bare_gl.bash: the GL driver's own floor here)
#     --commit K       frames with a preference commit within K times the
#                      p99 of the others (default 1.1; only when there are some)
#     --per-body N     note the p50 cost per live body, N bodies (scaling rows)
#
# vt_window_scenario NAME [checks] -- PROGRAM ARGS...
#   The same in a real window under Xvfb, paced at the target rate (no
#   --fixed-dt); the figures are frame intervals. Checks: --fps F (achieved
#   rate within 2 % of F, default 300) and --interval MS (interval p99 under
#   MS, default 4).
#
# Environment: VT_SCENARIO_RUNS, VT_SCENARIO_KEEP (a folder to keep every
# run's stats, log and preference file in).

VT_BUILD="${1:-build-release}"
VT_BIN="$VT_BUILD/vantorel"
VT_LIB_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
source "$VT_LIB_DIR/bare_gl.bash"

# Runs one scenario RUNS times; $1 headless|window, $2 name, then checks, --, program args.
vt__run() {
  local mode="$1" name="$2"
  shift 2
  local checks=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do checks+=("$1"); shift; done
  [ "${1:-}" = "--" ] && shift
  local runs="${VT_SCENARIO_RUNS:-3}" dir
  dir="$(mktemp -d)"
  local files=() i
  for ((i = 0; i < runs; i++)); do
    local base="$dir/$name.$i"
    echo '{}' > "$base.settings.json"
    local cmd=("$VT_BIN" "$@" --stats "$base.stats.json" --prefs "$base.sqlite" --log "$base.log"
               --settings "$base.settings.json")
    if [ "$mode" = window ]; then
      env -u SDL_VIDEODRIVER xvfb-run -a -s "-screen 0 1080x1920x24" "${cmd[@]}" > "$base.out" 2>&1 || true
    else
      "${cmd[@]}" --headless --fixed-dt 0.0033333333 > "$base.out" 2>&1 || true
    fi
    [ -s "$base.stats.json" ] && files+=("$base.stats.json")
  done
  if [ -n "${VT_SCENARIO_KEEP:-}" ]; then mkdir -p "$VT_SCENARIO_KEEP" && cp "$dir"/* "$VT_SCENARIO_KEEP"/; fi
  if [ ${#files[@]} -eq 0 ]; then
    printf 'scenario\t%s\t-\t-\t-\t-\tFAILED\t%s\n' "$name" "$(tail -n 1 "$dir/$name.0.log" 2>/dev/null || true)"
  else
    VT_RSS_FLOOR_MB="$(vt_bare_gl_mb "$VT_BUILD" "$mode")" \
      python3 "$VT_LIB_DIR/stats_row.py" "$mode" "$name" "${checks[@]}" -- "${files[@]}"
  fi
  rm -rf "$dir"
}

vt_scenario() { vt__run headless "$@"; }
vt_window_scenario() { vt__run window "$@"; }
