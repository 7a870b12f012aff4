# Shared by the weapon range scenario benchmarks (sourced, not run).
#   scenario_setup BUILD_DIR   makes a scratch folder with a copy of the assets
#   scenario_prefs WEAPON      a store with play open and WEAPON owned and chosen
#   scenario_run NAME ARGS...  runs the program headless and prints its timings
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
source scripts/scenarios/bare_gl.bash

scenario_setup() {
  build="${1:-build-release}"
  [ -x "$build/vantorel" ] || build=build
  if [ ! -x "$build/vantorel" ]; then
    echo "no vantorel in ${1:-build-release} or build: build it first" >&2
    exit 1
  fi
  command -v python3 >/dev/null || { echo "these scenarios need python3" >&2; exit 1; }
  command -v sqlite3 >/dev/null || { echo "these scenarios need the sqlite3 program" >&2; exit 1; }
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  cp -r assets "$scratch/assets"
}

scenario_prefs() {
  rm -f "$scratch/prefs.sqlite"
  sqlite3 "$scratch/prefs.sqlite" "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);
    INSERT OR REPLACE INTO prefs VALUES ('info', 1), ('info2', 1), ('my_weapon0', 1), ('level', 1), ('coins', 100),
      ('weapon', $1), ('my_weapon$1', 1);"
}

# Edits the scratch copy of the weapon range scene with a Python snippet that
# receives the parsed document as `doc`.
scenario_edit_scene() {
  python3 - "$scratch/assets/scenes/sandbox.json" "$1" <<'PY'
import json, sys, random
path, code = sys.argv[1], sys.argv[2]
doc = json.load(open(path))
random.seed(1)
exec(code)
json.dump(doc, open(path, "w"))
PY
}

# A run that takes longer than this many seconds is stopped and shows as a
# FAILED row, so one stalled scenario cannot hold up the whole bench.
scenario_timeout="${VT_SCENARIO_TIMEOUT:-300}"

scenario_run() {
  local name="$1"; shift
  local rc=0
  rm -f "$scratch/stats.json"
  timeout --kill-after=10 "$scenario_timeout" "$build/vantorel" sandbox --headless --seed 1 --assets "$scratch/assets" \
    --prefs "$scratch/prefs.sqlite" --log "$scratch/log.txt" --stats "$scratch/stats.json" "$@" || rc=$?
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    local row="${name%%,*}"
    printf 'scenario\tsandbox_%s\t-\t-\t-\t-\tFAILED\ttimed out after %s s (%s)\n' "${row// /_}" "$scenario_timeout" "$name"
    return 0
  fi
  [ "$rc" -eq 0 ] || return "$rc"
  VT_RSS_FLOOR_MB="$(vt_bare_gl_mb "$build" headless)" python3 - "$scratch/stats.json" "$name" <<'PY'
import json, os, sys
s = json.load(open(sys.argv[1]))
f, u, p = s["frame_ms"], s["update_ms"], s["physics_ms"]
rss = s.get("rss_peak_mb", 0)
floor = float(os.environ.get("VT_RSS_FLOOR_MB") or 0)
budget = "ok" if rss - floor < 100 else "OVER: rss - bare GL program >= 100 MB"
notes = (f"frames={s['frames']} update_p99={u['p99']:.3f} physics_p99={p['p99']:.3f} "
         f"entities={s['entities']:.0f} bodies={s['bodies']:.0f} rss_peak_mb={rss:.0f} rss_floor_mb={floor:.0f} "
         f"first_frame_ms={s.get('first_frame_ms', 0):.1f} ({sys.argv[2]})")
name = "sandbox_" + sys.argv[2].split(",")[0].replace(" ", "_")
print("\t".join(["scenario", name, f"{f['p50']:.3f}", f"{f['p99']:.3f}", f"{f['max']:.3f}", "ms", budget, notes]))
PY
}
