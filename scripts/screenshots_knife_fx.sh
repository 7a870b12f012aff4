#!/usr/bin/env bash
# Pictures of the knife game's feedback in motion, made with the program itself
# (headless, fixed frame clock, so every run gives the same frames):
#   scripts/screenshots_knife_fx.sh [BUILD_DIR] [OUT_DIR]
# OUT_DIR (default /tmp/knife_fx) receives one PNG per moment:
#   store_*        locked tiles with prices, the lit preview tile, buy button beside FREE or centred
#   play_*         stage dots and the caption; a log breaking with its knives flying off
#   clash_*        a knife striking an obstacle: sparks and shake, the tumble, the game-over panel over it
#   boss_*         a boss level's log and dots, an apple's "+1", its break and its "+80" bonus
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$(realpath "${1:-build}")/vantorel"
out="${2:-/tmp/knife_fx}"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
settings="$tmp/settings.json"
echo '{"ads": {"load_seconds": 0.5}}' > "$settings"

prefs() {  # file key=value...
  rm -f "$1"
  local sql="CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL); PRAGMA user_version=1;"
  local db=$1; shift
  for kv in "$@"; do sql+="INSERT INTO prefs VALUES('${kv%%=*}',${kv#*=});"; done
  sqlite3 "$db" "$sql"
}
# run NAME FRAMES "SHOT_FRAMES" [--bot] [script lines...]: frames listed become NAME_FRAME.png
run() {
  local name=$1 frames=$2 shots=$3; shift 3
  local bot=()
  if [ "${1:-}" = "--bot" ]; then bot=(--bot); shift; fi
  printf '%s\n' "# $name" "$@" > "$tmp/$name.txt"
  local args=()
  for f in $shots; do args+=(--screenshot "$f:$out/${name}_$f.png"); done
  "$bin" knife --headless --seed 7 "${bot[@]}" --frames "$frames" --prefs "$tmp/$name.db" --settings "$settings" \
    --input "$tmp/$name.txt" "${args[@]}" --log "$tmp/$name.log"
}

# The store: 130 apples, knife 3 owned; knife 5 looked at (affordable, FREE beside the
# buy button), the owned knife 3 tapped (equipped, buy button centred alone), then
# knife 15, too dear (greyed price).
prefs "$tmp/store.db" apple=130 item3=1
run store 300 "90 190 290" "20 click Store" "60 click StoreItemClick 5" "150 click StoreItemClick 3" \
  "250 click StoreItemClick 15"

# Level 2 played by the bot: dots and caption, the break of the level.
prefs "$tmp/play.db" level=1
run play 700 "150 200 260 320 380 440" --bot

# Level 3 with a knife thrown into its obstacle as it comes round: sparks, shake, tumble, panel.
prefs "$tmp/clash.db" level=2
run clash 960 "741 744 750 780 868 880 900 940" "20 click StartGame" "717 tap 270 760"

# Level 5, the first boss, played by the bot to its end: boss log, dots, the break and the bonus.
prefs "$tmp/boss.db" level=4
run boss 2800 "600 2640 2680 2720 2760" --bot
grep -h "Knife bot" "$tmp"/*.log || true
ls -1 "$out"
