#!/usr/bin/env bash
# Soak run: both bots play for a long while under the sanitizers, which must
# end with no report (leaks included) and no error line in the log; then the
# same runs in the normal build must show memory flat after warm-up (a run twice
# as long ends within 25 % (plus 5 MB of caches still filling) of the shorter one's memory; the sanitizers' own
# allocator keeps freed memory in quarantine, so memory is judged without them).
#   scripts/soak.sh [KNIFE_FRAMES] [SANDBOX_FRAMES]
# The full form is about 100 knife levels and 20 sandbox levels:
#   scripts/soak.sh 1200000 400000
set -euo pipefail
cd "$(dirname "$0")/.."
knife_frames="${1:-30000}"
sandbox_frames="${2:-30000}"
bin=build-sanitize/vantorel
plain=build/vantorel
[ -x "$bin" ] || { cmake --preset sanitize >/dev/null && cmake --build --preset sanitize -j "$(nproc)"; }
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
export ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
seed_store() {  # a player past the weapon range's first-run tutorial
  sqlite3 "$1" "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL); PRAGMA user_version=1;
    INSERT INTO prefs VALUES('my_weapon0',1),('weapon',0),('info',1),('info2',1),('level',1);"
}
run() {  # game frames tag [binary]
  local game=$1 frames=$2 tag=$3 exe=${4:-$bin}
  seed_store "$tmp/$tag.sqlite"
  # A quarter-size window: the frames' pixels are the software rasteriser's
  # work, not the program's, and the games play the same at any size.
  if ! "$exe" "$game" --headless --bot --seed 3 --frames "$frames" --window 270x480 --prefs "$tmp/$tag.sqlite" \
       --log "$tmp/$tag.log" --stats "$tmp/$tag.json" 2>"$tmp/$tag.err"; then
    echo "soak $tag: the program failed (sanitizer report?)" >&2
    tail -30 "$tmp/$tag.err" >&2
    status=1
  fi
  if grep -q '^error ' "$tmp/$tag.log"; then
    echo "soak $tag: error lines in the log:" >&2
    grep '^error ' "$tmp/$tag.log" | head -5 >&2
    status=1
  fi
  python3 - "$tmp/$tag.json" "$tmp/$tag.sqlite" "$tag" <<'PY'
import json, sqlite3, sys
s = json.load(open(sys.argv[1]))
db = sqlite3.connect(sys.argv[2])
level = dict(db.execute("select key, value from prefs")).get("level", 0)
print(f"soak {sys.argv[3]}: frames {s['frames']}, level {level}, rss {s.get('rss_mb', 0):.1f} MB, "
      f"frame p99 {s['frame_ms']['p99']:.3f} ms")
PY
}
rss() { python3 -c "import json,sys; print(json.load(open(sys.argv[1])).get('rss_mb', 0))" "$1"; }
for game in knife sandbox; do
  frames=$knife_frames; [ "$game" = sandbox ] && frames=$sandbox_frames
  run "$game" "$frames" "$game-sanitized"
  run "$game" "$((frames / 2))" "$game-half" "$plain"
  run "$game" "$frames" "$game-full" "$plain"
  python3 - "$(rss "$tmp/$game-half.json")" "$(rss "$tmp/$game-full.json")" "$game" <<'PY' || status=1
import sys
half, full, game = float(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
print(f"soak {game}: memory {half:.1f} MB after half the run, {full:.1f} MB after all of it")
sys.exit(0 if full <= half * 1.25 + 5 else 1)
PY
done
exit $status
