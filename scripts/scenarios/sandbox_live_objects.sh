#!/usr/bin/env bash
# Scenario: 10, 100, 1000 and 5000 live bullets, then 10, 100 and 200 coins,
# spawned over the play area at the start of a scene; 3.5 s at 300 frames a
# second (bullets live 4 s). Prints one stats line per run. Coins fall and pile
# up on the floor: the play area (5.5 x 8.1 units) holds about 250 coins of
# radius 0.2, so a larger number is a pile that never settles, a test of
# Box2D's solver rather than of the game (the game drops 15 at a time).
#   scripts/scenarios/sandbox_live_objects.sh [BUILD_DIR]
source "$(dirname "$0")/sandbox_lib.bash"
scenario_setup "${1:-}"
scenario_prefs 12
cp "$scratch/assets/scenes/sandbox.json" "$scratch/sandbox.json.orig"
for kind in Bullet Coin; do
  counts="10 100 1000 5000"
  [ "$kind" = Coin ] && counts="10 100 200"
  for n in $counts; do
    cp "$scratch/sandbox.json.orig" "$scratch/assets/scenes/sandbox.json"
    scenario_edit_scene "
for i in range($n):
    e = {'name': 'Stress', 'use': '$kind', 'position': [random.uniform(-2.6, 2.6), random.uniform(-2.5, 4.5), 10]}
    if '$kind' == 'Bullet': e['rotation'] = random.uniform(0, 360)
    doc['entities'].append(e)"
    scenario_run "$n live ${kind,,}s" --frames 1050 | python3 scripts/scenarios/memory_notes.py "$scratch/stats.json"
  done
done
