#!/usr/bin/env bash
# Scenario: 10, 100, 1000 and 5000 live bullets, then as many coins, spawned
# over the play area at the start of a scene; 3.5 s at 300 frames a second
# (bullets live 4 s). Prints one stats line per run.
#   scripts/scenarios/sandbox_live_objects.sh [BUILD_DIR]
source "$(dirname "$0")/sandbox_lib.bash"
scenario_setup "${1:-}"
scenario_prefs 12
cp "$scratch/assets/scenes/sandbox.json" "$scratch/sandbox.json.orig"
for kind in Bullet Coin; do
  for n in 10 100 1000 5000; do
    cp "$scratch/sandbox.json.orig" "$scratch/assets/scenes/sandbox.json"
    scenario_edit_scene "
for i in range($n):
    e = {'name': 'Stress', 'use': '$kind', 'position': [random.uniform(-2.6, 2.6), random.uniform(-2.5, 4.5), 10]}
    if '$kind' == 'Bullet': e['rotation'] = random.uniform(0, 360)
    doc['entities'].append(e)"
    scenario_run "$n live ${kind,,}s" --frames 1050 | python3 scripts/scenarios/memory_notes.py "$scratch/stats.json"
  done
done
