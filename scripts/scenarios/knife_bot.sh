#!/usr/bin/env bash
# The knife bot plays the 30 levels from a fresh preference store, headless at a
# fixed 1/300 s per frame; prints the frame, update and physics times (ms) at
# p50, p99 and max from --stats, and how far the bot got.
#   scripts/scenarios/knife_bot.sh [BUILD_DIR] [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build-release}"
frames="${2:-330000}"
bin="$build/vantorel"
[ -x "$bin" ] || bin="build/vantorel"
if [ ! -x "$bin" ]; then
  echo "no vantorel program in $build or build" >&2
  exit 1
fi
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
"$bin" knife --headless --bot --fixed-dt 0.0033333333 --seed 1 --frames "$frames" \
  --prefs "$dir/prefs.db" --stats "$dir/stats.json" --log "$dir/log.txt" > "$dir/out.txt" 2>&1
won=$(grep -c '^info Knife bot won level' "$dir/log.txt" || true)
lost=$(grep -c '^info Knife bot lost level' "$dir/log.txt" || true)
python3 - "$dir/stats.json" "$won" "$lost" "$frames" <<'PY'
import json, sys
s = json.load(open(sys.argv[1]))
won, lost, frames = sys.argv[2], sys.argv[3], sys.argv[4]
print(f"knife bot: {frames} frames, {won} levels won, {lost} lost")
print(f"{'ms':<10}{'p50':>9}{'p99':>9}{'max':>9}")
for key, name in (("frame_ms", "frame"), ("update_ms", "update"), ("physics_ms", "physics"), ("render_ms", "render")):
    v = s[key]
    print(f"{name:<10}{v['p50']:>9.3f}{v['p99']:>9.3f}{v['max']:>9.3f}")
print(f"peak entities {s['entities']}, bodies {s['bodies']}, rss {s['rss_mb']} MB")
PY
if [ "$won" -lt 30 ] || [ "$lost" -gt 0 ]; then
  echo "the bot did not win all 30 levels without a loss" >&2
  exit 1
fi
