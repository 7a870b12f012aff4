#!/usr/bin/env bash
# The knife bot plays the game's 30 levels from a fresh preference store
# (headless, 1/300 s per frame, test ads on): three rows of the benchmark
# table, whole frames, their update phase and their physics phase (ms, p50,
# p99, max over every frame). Budget: update plus physics under 0.5 ms at p99
# (checked as the sum of the two p99 figures). One run by default: it is long.
#   scripts/scenarios/knife_bot.sh [BUILD_DIR] [FRAMES]   (or VT_KNIFE_BOT_FRAMES)
source "$(dirname "$0")/lib.sh"
frames="${2:-${VT_KNIFE_BOT_FRAMES:-200000}}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
echo '{}' > "$dir/settings.json"
"$VT_BIN" knife --bot --headless --fixed-dt 0.0033333333 --seed 1 --frames "$frames" --stats "$dir/stats.json" \
  --prefs "$dir/prefs.sqlite" --log "$dir/log.txt" --settings "$dir/settings.json" > "$dir/out.txt" 2>&1 || true
if [ -n "${VT_SCENARIO_KEEP:-}" ]; then mkdir -p "$VT_SCENARIO_KEEP" && cp "$dir"/* "$VT_SCENARIO_KEEP"/; fi
if [ ! -s "$dir/stats.json" ]; then
  printf 'scenario\tknife_bot\t-\t-\t-\t-\tFAILED\t%s\n' "$(tail -n 1 "$dir/log.txt" 2>/dev/null || true)"
  exit 0
fi
won=$(grep -c '^info Knife bot won level' "$dir/log.txt" || true)
lost=$(grep -c '^info Knife bot lost level' "$dir/log.txt" || true)
VT_RSS_FLOOR_MB="$(vt_bare_gl_mb "$VT_BUILD" headless)" python3 - "$dir/stats.json" "$won" "$lost" <<'PY' | python3 "$VT_LIB_DIR/memory_notes.py" "$dir/stats.json"
import json, os, sys
s = json.load(open(sys.argv[1]))
floor = float(os.environ.get("VT_RSS_FLOOR_MB") or 0)
won, lost = int(sys.argv[2]), int(sys.argv[3])
u, p, f = s["update_ms"], s["physics_ms"], s["frame_ms"]
need = 30 if s["frames"] >= 200000 else 1  # a shorter run only has to win without losing
levels = "ok" if won >= need and lost == 0 else f"OVER: {won} levels won, {lost} lost"
tick = "ok" if u["p99"] + p["p99"] < 0.5 else "OVER: update + physics p99 >= 0.5"
notes = (f"frames={s['frames']} won={won} lost={lost} entities={s['entities']} bodies={s['bodies']} "
         f"rss_peak_mb={s.get('rss_peak_mb', 0):.0f} rss_floor_mb={floor:.0f} first_frame_ms={s.get('first_frame_ms', 0):.1f}")
if s.get("rss_peak_mb", 0) - floor >= 100:
    levels = (levels + "; " if levels != "ok" else "OVER: ") + "rss - bare GL program >= 100 MB"
for name, fig, budget in (("knife_bot", f, levels), ("knife_bot_update", u, tick), ("knife_bot_physics", p, tick)):
    print("\t".join(["scenario", name, f"{fig['p50']:.3f}", f"{fig['p99']:.3f}", f"{fig['max']:.3f}", "ms", budget, notes]))
PY
