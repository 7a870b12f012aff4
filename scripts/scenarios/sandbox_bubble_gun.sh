#!/usr/bin/env bash
# Scenario: the bubble gun (weapon 17) held beside the ragdoll for 60 s.
#   scripts/scenarios/sandbox_bubble_gun.sh [BUILD_DIR]
source "$(dirname "$0")/sandbox_lib.bash"
scenario_setup "${1:-}"
scenario_prefs 17
# Arm, place the gun, then hold for 60 s at 300 frames a second.
cat > "$scratch/input.txt" <<'IN'
10 click StartGame
100 tap 100 560
150 tap 100 560
200 down 100 560
18200 up 100 560
IN
scenario_run "bubble gun held 60 s" --frames 18300 --input "$scratch/input.txt" | python3 scripts/scenarios/memory_notes.py "$scratch/stats.json"
