#!/usr/bin/env bash
# Scenario: the scoped rifle (weapon 15) held on the ragdoll for 45 s, a gift
# volley claimed as soon as it is ready (30 s) and the coin shower of the win
# that follows. Prints frame, update and physics times from --stats.
#   scripts/scenarios/sandbox_rifle_gift_coins.sh [BUILD_DIR]
source "$(dirname "$0")/sandbox_lib.bash"
scenario_setup "${1:-}"
scenario_prefs 15
# Every claimed gift is the volley of 15 copies.
scenario_edit_scene '
def walk(e):
    for c in e.get("components", []):
        if c["type"] == "HomePanel": c["GiftWepList"] = ["@GiftVolley"] * 3
    for k in e.get("children", []): walk(k)
for e in doc["entities"]: walk(e)'
# 300 frames a second: press once to arm, then hold beside the dummy.
cat > "$scratch/input.txt" <<'IN'
10 click StartGame
100 tap 100 560
150 down 100 560
9300 click GiftCreat
13490 up 100 560
IN
scenario_run "rifle held, gift volley, coin shower" --frames 13500 --input "$scratch/input.txt" | python3 scripts/scenarios/memory_notes.py "$scratch/stats.json"
